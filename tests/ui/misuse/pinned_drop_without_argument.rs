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

fn main() {}
