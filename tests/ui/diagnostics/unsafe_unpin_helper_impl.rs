// The trait behind the `UnsafeUnpin` message makes a type `Unpin` like
// `UnsafeUnpin` itself, so a user's impl of it must not be safe to write.
use std::marker::PhantomPinned;

use kelvane::__private::{UnsafeUnpinApplies, Wrapper};
use kelvane::kelvane;

#[kelvane(UnsafeUnpin)]
struct Anchored {
    #[pin]
    pinned: PhantomPinned,
}

impl UnsafeUnpinApplies<Anchored> for Wrapper<'_, Anchored> {}

fn main() {}
