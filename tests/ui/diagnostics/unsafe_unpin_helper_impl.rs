// The items behind the `UnsafeUnpin` bound and message cannot be implemented by hand in place of
// an `unsafe impl UnsafeUnpin`: the bound itself not at all, the trait of the message, which
// makes a type `Unpin` like `UnsafeUnpin`, only as an `unsafe impl`, and the marker of the
// argument not beside the generated one.
use std::marker::PhantomPinned;

use kelvane::__private::{Applies, HasUnsafeUnpinArgument, UnsafeUnpinImpl};
use kelvane::{kelvane, AppliesTo};

#[kelvane(UnsafeUnpin)]
struct Anchored {
    #[pin]
    pinned: PhantomPinned,
}

impl Applies for UnsafeUnpinImpl<'_, Anchored> {}

impl AppliesTo<Anchored> for UnsafeUnpinImpl<'_, Anchored> {}

unsafe impl HasUnsafeUnpinArgument for Anchored {}

fn main() {}
