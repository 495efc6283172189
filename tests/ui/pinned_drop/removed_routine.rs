// An attribute that removes the routine leaves its call without one: the call never reaches a
// function of the user's that has the name the routine takes in the expansion.
use std::pin::Pin;

use kelvane::{kelvane, pinned_drop};

fn __drop_inner<T>(_: Pin<&mut T>) {}

#[kelvane(PinnedDrop)]
struct CfgInCfgAttr {
    #[pin]
    value: u8,
}

#[pinned_drop]
impl PinnedDrop for CfgInCfgAttr {
    #[cfg_attr(all(), cfg(any()))]
    fn drop(self: Pin<&mut Self>) {}
}

#[kelvane(PinnedDrop)]
struct RawCfgInCfgAttr {
    #[pin]
    value: u8,
}

#[pinned_drop]
impl PinnedDrop for RawCfgInCfgAttr {
    #[cfg_attr(all(), r#cfg(any()))]
    fn drop(self: Pin<&mut Self>) {}
}

// A `cfg` the outer function sees removes it as well, like a `drop` that a plain impl lacks.
#[kelvane(PinnedDrop)]
struct RawCfg {
    #[pin]
    value: u8,
}

#[pinned_drop]
impl PinnedDrop for RawCfg {
    #[r#cfg(any())]
    fn drop(self: Pin<&mut Self>) {}
}

// `#[test]` removes its function outside of test builds.
#[kelvane(PinnedDrop)]
struct Test {
    #[pin]
    value: u8,
}

#[pinned_drop]
impl PinnedDrop for Test {
    #[test]
    fn drop(self: Pin<&mut Self>) {}
}

fn main() {}
