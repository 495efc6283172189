use std::pin::Pin;

use kelvane::{kelvane, pinned_drop};

#[kelvane(PinnedDrop)]
struct Argument {
    #[pin]
    field: u8,
}

#[pinned_drop(foo)]
impl PinnedDrop for Argument {
    fn drop(self: Pin<&mut Self>) {}
}

#[kelvane(PinnedDrop)]
struct Arguments {
    #[pin]
    field: u8,
}

#[pinned_drop(foo = 1, bar)]
impl PinnedDrop for Arguments {
    fn drop(self: Pin<&mut Self>) {}
}

#[kelvane(PinnedDrop)]
struct Duplicate {
    #[pin]
    field: u8,
}

#[pinned_drop]
#[pinned_drop]
impl PinnedDrop for Duplicate {
    fn drop(self: Pin<&mut Self>) {}
}

fn main() {}
