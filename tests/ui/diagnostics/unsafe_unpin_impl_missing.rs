// An `UnsafeUnpin` item that is not `Unpin` names the missing or unmet
// `unsafe impl UnsafeUnpin`, however the `Unpin` bound is reached.
use std::marker::PhantomPinned;
use std::pin::Pin;

use kelvane::{kelvane, UnsafeUnpin};

fn assert_unpin<T: Unpin>() {}

#[kelvane(UnsafeUnpin)]
struct Missing {
    #[pin]
    field: u8,
}

#[kelvane(UnsafeUnpin)]
struct Bounded<T> {
    #[pin]
    field: T,
}

unsafe impl<T: Unpin> UnsafeUnpin for Bounded<T> {}

#[kelvane]
struct Outer {
    #[pin]
    inner: Missing,
}

fn main() {
    assert_unpin::<Missing>();
    assert_unpin::<Bounded<PhantomPinned>>();
    assert_unpin::<Outer>();
    let mut missing = Missing { field: 0 };
    let _ = Pin::new(&mut missing);
}
