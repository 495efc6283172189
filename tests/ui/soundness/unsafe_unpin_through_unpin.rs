// An `unsafe impl UnsafeUnpin` that asks for the type's own `Unpin` is a cycle that never
// holds: it does not make a type with a `!Unpin` pinned field `Unpin`.
use std::marker::PhantomPinned;

use kelvane::{kelvane, UnsafeUnpin};

fn assert_unpin<T: Unpin>() {}

#[kelvane(UnsafeUnpin)]
struct ThroughUnpin<T> {
    #[pin]
    pinned: T,
}

// SAFETY: claims nothing beyond what `Unpin` already says.
unsafe impl<T> UnsafeUnpin for ThroughUnpin<T> where Self: Unpin {}

fn main() {
    assert_unpin::<ThroughUnpin<PhantomPinned>>();
}
