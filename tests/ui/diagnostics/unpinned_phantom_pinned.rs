// A `PhantomPinned` field without `#[pin]` keeps nothing from `Unpin`: a warning at each such
// field, here denied, that says how to write it.
#![deny(warnings)]

use std::marker::PhantomPinned;
use std::pin::Pin;

use kelvane::kelvane;

#[kelvane]
struct Waiter<T> {
    #[pin]
    value: T,
    _pin: PhantomPinned,
    _also: core::marker::PhantomPinned,
}

#[kelvane(project = LinkProj)]
enum Link {
    Linked(std::marker::PhantomPinned, u8),
    Pinned(#[pin] PhantomPinned),
}

macro_rules! node {
    ($ty:ty) => {
        #[kelvane]
        struct Node {
            _pin: $ty,
        }
    };
}

node!(PhantomPinned);

// No warning: the type is never `Unpin`, or `Unpin` where its author says, or the marker is
// not the field's type.
#[kelvane(!Unpin)]
struct Never(PhantomPinned);

#[kelvane(UnsafeUnpin)]
struct Custom(PhantomPinned);

#[kelvane]
struct Wrapped(Option<PhantomPinned>, std::marker::PhantomData<PhantomPinned>);

fn main() {
    let _ = |waiter: Pin<&mut Waiter<u8>>, link: Pin<&mut Link>| {
        let _ = (waiter.project(), link.project());
    };
}
