use std::pin::Pin;

use kelvane::{kelvane, pinned_drop};

#[kelvane(PinnedDrop)]
struct Inherent {
    #[pin]
    field: u8,
}

#[pinned_drop]
impl Inherent {
    fn drop(self: Pin<&mut Self>) {}
}

#[kelvane(PinnedDrop)]
struct OtherTrait {
    #[pin]
    field: u8,
}

#[pinned_drop]
impl Drop for OtherTrait {
    fn drop(&mut self) {}
}

#[kelvane(PinnedDrop)]
struct QualifiedTrait {
    #[pin]
    field: u8,
}

#[pinned_drop]
impl kelvane::PinnedDrop for QualifiedTrait {
    fn drop(self: Pin<&mut Self>) {}
}

#[kelvane(PinnedDrop)]
struct RootedTrait {
    #[pin]
    field: u8,
}

#[pinned_drop]
impl ::PinnedDrop for RootedTrait {
    fn drop(self: Pin<&mut Self>) {}
}

#[kelvane(PinnedDrop)]
struct Negative {
    #[pin]
    field: u8,
}

#[pinned_drop]
impl !PinnedDrop for Negative {
    fn drop(self: Pin<&mut Self>) {}
}

#[kelvane(PinnedDrop)]
struct Unsafe {
    #[pin]
    field: u8,
}

#[pinned_drop]
unsafe impl PinnedDrop for Unsafe {
    fn drop(self: Pin<&mut Self>) {}
}

#[kelvane(PinnedDrop)]
struct Empty {
    #[pin]
    field: u8,
}

#[pinned_drop]
impl PinnedDrop for Empty {}

#[kelvane(PinnedDrop)]
struct Generic<T: Clone>
where
    T: Copy,
{
    #[pin]
    field: T,
}

#[pinned_drop]
impl<T: Clone> PinnedDrop for Generic<T> where T: Copy {}

fn main() {}
