use kelvane::{kelvane, UnsafeUnpin};

#[kelvane]
struct Automatic {
    #[pin]
    field: u8,
}

impl Unpin for Automatic {}

#[kelvane]
struct AutomaticGeneric<T, U> {
    #[pin]
    pinned: T,
    unpinned: U,
}

impl<T, U> Unpin for AutomaticGeneric<T, U> {}

#[kelvane(!Unpin)]
struct Never {
    #[pin]
    field: u8,
}

impl Unpin for Never {}

#[kelvane(UnsafeUnpin)]
struct UserUnsafe<T> {
    #[pin]
    field: T,
}

unsafe impl<T: Unpin> UnsafeUnpin for UserUnsafe<T> {}

impl<T> Unpin for UserUnsafe<T> {}

fn main() {}
