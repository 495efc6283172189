use std::pin::Pin;

use kelvane::{kelvane, pinned_drop};

#[kelvane(PinnedDrop)]
struct MissingEq {
    #[pin]
    f: u8,
}

#[pinned_drop(crate)]
impl PinnedDrop for MissingEq {
    fn drop(self: Pin<&mut Self>) {}
}

#[kelvane(PinnedDrop)]
struct NotAPath {
    #[pin]
    f: u8,
}

#[pinned_drop(crate = "a b")]
impl PinnedDrop for NotAPath {
    fn drop(self: Pin<&mut Self>) {}
}

#[kelvane(PinnedDrop)]
struct Duplicate {
    #[pin]
    f: u8,
}

#[pinned_drop(crate = ::kelvane, crate = kelvane)]
impl PinnedDrop for Duplicate {
    fn drop(self: Pin<&mut Self>) {}
}

// `crate` is the only argument.
#[kelvane(PinnedDrop)]
struct Other {
    #[pin]
    f: u8,
}

#[pinned_drop(crate = ::kelvane, project = P)]
impl PinnedDrop for Other {
    fn drop(self: Pin<&mut Self>) {}
}

// A relative path whose first segment a type parameter of the impl would capture.
#[kelvane(PinnedDrop)]
struct Generic<T> {
    #[pin]
    f: T,
}

#[pinned_drop(crate = Kv::reexport)]
impl<r#Kv> PinnedDrop for Generic<Kv> {
    fn drop(self: Pin<&mut Self>) {}
}

fn main() {}
