// A where clause whose meaning a rewrite of `Self` in macro arguments would change: the `Unpin`
// impls of every mode take it as written, so a hand-written `Unpin` still conflicts and an
// `UnsafeUnpin` type without its `unsafe impl` is still not `Unpin`.
use std::marker::PhantomPinned;

use kelvane::kelvane;

fn assert_unpin<T: Unpin>() {}

trait Tr {}

struct Good<T>(T);

struct Bad<T>(T);

impl<T> Tr for Good<T> {}

macro_rules! pick {
    (Self, $ty:ty) => {
        Good<$ty>
    };
    ($self_ty:ty, $ty:ty) => {
        Bad<$ty>
    };
}

#[kelvane(!Unpin)]
enum Never<T>
where
    pick!(Self, T): Tr,
{
    A(#[pin] T),
}

impl Unpin for Never<PhantomPinned> {}

#[kelvane(UnsafeUnpin)]
enum Task<T>
where
    pick!(Self, T): Tr,
{
    A(#[pin] T),
}

fn main() {
    assert_unpin::<Task<PhantomPinned>>();
}
