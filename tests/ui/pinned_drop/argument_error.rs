// An error in the arguments of an item with `PinnedDrop` or `UnsafeUnpin` is its only error:
// the `#[pinned_drop]` impl and the `unsafe impl UnsafeUnpin` written for the item still find
// the argument they need, even where the arguments do not parse.
use std::pin::Pin;

use kelvane::{kelvane, pinned_drop, UnsafeUnpin};

#[kelvane(PinnedDrop, foo)]
struct Unexpected<F> {
    #[pin]
    future: F,
}

#[pinned_drop]
impl<F> PinnedDrop for Unexpected<F> {
    fn drop(self: Pin<&mut Self>) {}
}

#[kelvane(r#PinnedDrop, UnsafeUnpin, project = Clash)]
struct Clash<F> {
    #[pin]
    future: F,
}

#[pinned_drop]
impl<F> PinnedDrop for Clash<F> {
    fn drop(self: Pin<&mut Self>) {}
}

// SAFETY: `Clash` is `Unpin` only where its pinned field is.
unsafe impl<F: Unpin> UnsafeUnpin for Clash<F> {}

// An error of the item after arguments that parse.
#[kelvane(PinnedDrop)]
#[repr(packed)]
struct Packed(u8);

#[pinned_drop]
impl PinnedDrop for Packed {
    fn drop(self: Pin<&mut Self>) {}
}

fn main() {}
