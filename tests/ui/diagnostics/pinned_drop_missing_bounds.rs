// A `#[pinned_drop]` impl without the bound of its type: the first error, at the impl's self
// type, names the bound the type declares; the others are the compiler's own, one per place of
// the signature that names the type, and one for the impl of the stand-in `drop` beside it.
use std::pin::Pin;

use kelvane::{kelvane, pinned_drop};

#[kelvane(PinnedDrop)]
struct Bounded<T>
where
    T: Copy,
{
    #[pin]
    value: T,
}

#[pinned_drop]
impl<T> PinnedDrop for Bounded<T> {
    fn drop(self: Pin<&mut Self>) {}
}

fn main() {}
