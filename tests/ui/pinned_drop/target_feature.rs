// A drop routine that needs CPU features does not compile: the generated `Drop` impl would run
// it where nothing checks that the features are there.
use std::pin::Pin;

use kelvane::{kelvane, pinned_drop};

#[kelvane(PinnedDrop)]
struct Direct {
    #[pin]
    value: u64,
}

#[pinned_drop]
impl PinnedDrop for Direct {
    #[target_feature(enable = "avx2")]
    fn drop(self: Pin<&mut Self>) {}
}

#[kelvane(PinnedDrop)]
struct Conditional {
    #[pin]
    value: u64,
}

#[pinned_drop]
impl PinnedDrop for Conditional {
    #[cfg_attr(all(), target_feature(enable = "avx2"))]
    fn drop(self: Pin<&mut Self>) {}
}

fn main() {}
