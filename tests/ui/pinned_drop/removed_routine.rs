// An attribute that removes the routine would leave the type's `Drop` impl without one: the
// error is at the routine's name.
use std::pin::Pin;

use kelvane::{kelvane, pinned_drop};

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

// A plain `cfg` as well: the error is the same, never the compiler's for a missing item.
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

// rustc refuses `#[test]` on a method, in every build.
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
