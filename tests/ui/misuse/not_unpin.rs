use std::marker::PhantomPinned;

use kelvane::{kelvane, UnsafeUnpin};

fn assert_unpin<T: Unpin>() {}

#[kelvane]
struct PinnedField {
    #[pin]
    field: PhantomPinned,
}

#[kelvane]
struct PinnedGeneric<T, U> {
    #[pin]
    pinned: T,
    unpinned: U,
}

#[kelvane(!Unpin)]
struct Never {
    field: u8,
}

#[kelvane(UnsafeUnpin)]
struct UserUnsafe<T> {
    #[pin]
    field: T,
}

unsafe impl<T: Unpin> UnsafeUnpin for UserUnsafe<T> {}

fn main() {
    assert_unpin::<PinnedField>();
    assert_unpin::<PinnedGeneric<PhantomPinned, ()>>();
    assert_unpin::<Never>();
    assert_unpin::<UserUnsafe<PhantomPinned>>();
}
