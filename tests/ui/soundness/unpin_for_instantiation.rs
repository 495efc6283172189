// A hand-written `Unpin` for one instantiation conflicts with the generated impl, also where the
// crate could prove that instantiation's pinned field `!Unpin`.
use std::marker::PhantomPinned;

use kelvane::kelvane;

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

fn main() {}
