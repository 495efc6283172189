// A hand-written `Unpin` whose where clause the crate can prove never holds compiles, since it
// cannot overlap the generated impl, and never applies: the type stays `!Unpin`.
use std::marker::PhantomPinned;

use kelvane::kelvane;

trait NoImpls {}

struct SelfRef(PhantomPinned);

#[kelvane]
struct Slot<T> {
    #[pin]
    value: T,
}

impl<'a> Unpin for Slot<SelfRef> where &'a SelfRef: NoImpls {}

fn assert_unpin<T: Unpin>() {}

fn main() {
    assert_unpin::<Slot<SelfRef>>();
}
