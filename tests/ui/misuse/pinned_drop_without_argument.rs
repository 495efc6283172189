use std::pin::Pin;

use kelvane::{kelvane, pinned_drop};

#[kelvane]
struct Struct<T> {
    #[pin]
    field: T,
}

#[pinned_drop]
impl<T> PinnedDrop for Struct<T> {
    fn drop(self: Pin<&mut Self>) {}
}

// Without `#[kelvane]` nothing would ever run the routine.
struct Plain;

#[pinned_drop]
impl PinnedDrop for Plain {
    fn drop(self: Pin<&mut Self>) {}
}

fn main() {}
