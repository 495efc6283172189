use std::pin::Pin;

use kelvane::{kelvane, pinned_drop};

#[kelvane(PinnedDrop)]
struct ReturnsValue {
    #[pin]
    field: u8,
}

#[pinned_drop]
impl PinnedDrop for ReturnsValue {
    fn drop(self: Pin<&mut Self>) -> u8 {
        0
    }
}

#[kelvane(PinnedDrop)]
struct NoParameter {
    #[pin]
    field: u8,
}

#[pinned_drop]
impl PinnedDrop for NoParameter {
    fn drop() {}
}

#[kelvane(PinnedDrop)]
struct TwoParameters {
    #[pin]
    field: u8,
}

#[pinned_drop]
impl PinnedDrop for TwoParameters {
    fn drop(self: Pin<&mut Self>, x: u8) {}
}

#[kelvane(PinnedDrop)]
struct Unsafe {
    #[pin]
    field: u8,
}

#[pinned_drop]
impl PinnedDrop for Unsafe {
    unsafe fn drop(self: Pin<&mut Self>) {}
}

#[kelvane(PinnedDrop)]
struct UnsafeWrongReceiver {
    #[pin]
    field: u8,
}

#[pinned_drop]
impl PinnedDrop for UnsafeWrongReceiver {
    unsafe fn drop(&mut self) {}
}

#[kelvane(PinnedDrop)]
struct Async {
    #[pin]
    field: u8,
}

#[pinned_drop]
impl PinnedDrop for Async {
    async fn drop(self: Pin<&mut Self>) {}
}

#[kelvane(PinnedDrop)]
struct Extern {
    #[pin]
    field: u8,
}

#[pinned_drop]
impl PinnedDrop for Extern {
    extern "C" fn drop(self: Pin<&mut Self>) {}
}

#[kelvane(PinnedDrop)]
struct TypeParameter {
    #[pin]
    field: u8,
}

#[pinned_drop]
impl PinnedDrop for TypeParameter {
    fn drop<'a, T>(self: Pin<&'a mut Self>) {}
}

#[kelvane(PinnedDrop)]
struct FixedLifetime<'a> {
    #[pin]
    field: &'a u8,
}

#[pinned_drop]
impl<'a> PinnedDrop for FixedLifetime<'a> {
    fn drop(self: Pin<&'a mut Self>) {}
}

#[kelvane(PinnedDrop)]
struct Variadic {
    #[pin]
    field: u8,
}

#[pinned_drop]
impl PinnedDrop for Variadic {
    fn drop(self: Pin<&mut Self>, _: ...) {}
}

#[kelvane(PinnedDrop)]
struct BoundedLifetime {
    #[pin]
    field: u8,
}

#[pinned_drop]
impl PinnedDrop for BoundedLifetime {
    fn drop<'a: 'static>(self: Pin<&'a mut Self>) {}
}

#[kelvane(PinnedDrop)]
struct WhereClause {
    #[pin]
    field: u8,
}

#[pinned_drop]
impl PinnedDrop for WhereClause {
    fn drop<'a>(self: Pin<&'a mut Self>)
    where
        Self: Sized,
        &'a (): Copy,
    {
    }
}

fn main() {}
