// `PinnedDrop` takes no import: beside a correct routine the import is deprecated and unused,
// and an impl of it without `#[pinned_drop]` does not compile.
#![deny(warnings)]

use std::pin::Pin;

mod routine {
    use std::pin::Pin;

    use kelvane::{kelvane, pinned_drop, PinnedDrop};

    #[kelvane(PinnedDrop)]
    struct Logged {
        #[pin]
        value: u8,
    }

    #[pinned_drop]
    impl PinnedDrop for Logged {
        fn drop(self: Pin<&mut Self>) {}
    }
}

struct Forgotten;

impl kelvane::PinnedDrop for Forgotten {
    fn drop(self: Pin<&mut Self>) {}
}

fn main() {}
