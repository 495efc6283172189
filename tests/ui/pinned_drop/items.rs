use std::pin::Pin;

use kelvane::{kelvane, pinned_drop};

#[kelvane(PinnedDrop)]
struct Const {
    #[pin]
    field: u8,
}

#[pinned_drop]
impl PinnedDrop for Const {
    const X: u8 = 0;
    fn drop(self: Pin<&mut Self>) {}
}

#[kelvane(PinnedDrop)]
struct AssocType {
    #[pin]
    field: u8,
}

#[pinned_drop]
impl PinnedDrop for AssocType {
    type Output = u8;
    fn drop(self: Pin<&mut Self>) {}
}

#[kelvane(PinnedDrop)]
struct WrongName {
    #[pin]
    field: u8,
}

#[pinned_drop]
impl PinnedDrop for WrongName {
    fn drop_in_place(self: Pin<&mut Self>) {}
}

#[kelvane(PinnedDrop)]
struct SecondMethod {
    #[pin]
    field: u8,
}

#[pinned_drop]
impl PinnedDrop for SecondMethod {
    fn drop(self: Pin<&mut Self>) {}
    fn other(self: Pin<&mut Self>) {}
}

#[kelvane(PinnedDrop)]
struct Twice {
    #[pin]
    field: u8,
}

#[pinned_drop]
impl PinnedDrop for Twice {
    fn drop(self: Pin<&mut Self>) {}
    fn drop(self: Pin<&mut Self>) {}
}

#[kelvane(PinnedDrop)]
struct SecondConst {
    #[pin]
    field: u8,
}

#[pinned_drop]
impl PinnedDrop for SecondConst {
    fn drop(self: Pin<&mut Self>) {}
    const X: u8 = 0;
}

macro_rules! drop_fn {
    () => {
        fn drop(self: Pin<&mut Self>) {}
    };
}

#[kelvane(PinnedDrop)]
struct Macro {
    #[pin]
    field: u8,
}

#[pinned_drop]
impl PinnedDrop for Macro {
    drop_fn!();
}

#[kelvane(PinnedDrop)]
struct WithoutBody {
    #[pin]
    field: u8,
}

#[pinned_drop]
impl PinnedDrop for WithoutBody {
    fn drop(self: Pin<&mut Self>);
}

fn main() {}
