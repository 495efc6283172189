// A hand-written `Unpin` for one instantiation conflicts with the generated impl, also where the
// crate could prove that instantiation's pinned field `!Unpin`, or that no `unsafe impl
// UnsafeUnpin` applies to it.
use std::marker::PhantomPinned;

use kelvane::{kelvane, UnsafeUnpin};

trait Node {}

trait Marker {}

struct Local;

struct Gate<T>(T, PhantomPinned);

impl<T: Marker> Unpin for Gate<T> {}

#[kelvane]
struct Slot<T: ?Sized> {
    #[pin]
    node: T,
}

impl Unpin for Slot<dyn Node> {}

#[kelvane]
struct Gated<T> {
    #[pin]
    gate: T,
}

impl Unpin for Gated<Gate<Local>> {}

#[kelvane(project = ChoiceProj)]
enum Choice<T> {
    Gated(#[pin] T),
    Empty,
}

impl Unpin for Choice<Gate<Local>> {}

#[kelvane]
struct Zip<'a, 'b, T> {
    #[pin]
    left: Gate<&'a T>,
    #[pin]
    right: Gate<&'b T>,
}

impl Unpin for Zip<'static, 'static, Local> {}

#[kelvane(UnsafeUnpin)]
struct Claimed<T> {
    #[pin]
    inner: T,
}

// SAFETY: `Claimed` is `Unpin` only where its pinned field is.
unsafe impl<T: Unpin> UnsafeUnpin for Claimed<T> {}

impl Unpin for Claimed<PhantomPinned> {}

#[kelvane(UnsafeUnpin)]
struct Unclaimed {
    #[pin]
    inner: PhantomPinned,
}

impl Unpin for Unclaimed {}

fn main() {}
