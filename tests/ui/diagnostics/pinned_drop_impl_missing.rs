// `PinnedDrop` without a `#[pinned_drop]` impl names the impl to write, for
// generic and plain items; for the plain one an impl written for another item is listed as a
// hint.
use std::pin::Pin;

use kelvane::{kelvane, pinned_drop};

#[kelvane(PinnedDrop)]
struct Generic<T> {
    #[pin]
    field: T,
}

#[kelvane(PinnedDrop)]
struct Target {
    #[pin]
    field: u8,
}

#[kelvane(PinnedDrop)]
struct Other {
    #[pin]
    field: u8,
}

#[pinned_drop]
impl PinnedDrop for Other {
    fn drop(self: Pin<&mut Self>) {}
}

fn main() {}
