use std::pin::Pin;

use kelvane::pinned_drop;

struct Foo;

#[pinned_drop]
impl PinnedDrop for &Foo {
    fn drop(self: Pin<&mut Self>) {}
}

#[pinned_drop]
impl PinnedDrop for (Foo, Foo) {
    fn drop(self: Pin<&mut Self>) {}
}

#[pinned_drop]
impl PinnedDrop for [Foo] {
    fn drop(self: Pin<&mut Self>) {}
}

#[pinned_drop]
impl PinnedDrop for dyn Send {
    fn drop(self: Pin<&mut Self>) {}
}

fn main() {}
