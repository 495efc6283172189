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

/// Borrows a byte; never `Unpin`.
struct Borrowing<'a>(&'a u8, PhantomPinned);

#[kelvane]
struct Zip<'a, 'b> {
    #[pin]
    left: &'a u8,
    #[pin]
    right: Borrowing<'b>,
}

#[kelvane(project = EitherProj)]
enum Either<'a, 'b> {
    Left(#[pin] Borrowing<'a>),
    Right(#[pin] Borrowing<'b>),
}

fn main() {
    assert_unpin::<PinnedField>();
    assert_unpin::<PinnedGeneric<PhantomPinned, ()>>();
    assert_unpin::<Never>();
    assert_unpin::<UserUnsafe<PhantomPinned>>();
    assert_unpin::<Zip<'static, 'static>>();
    assert_unpin::<Either<'static, 'static>>();
}
