// Safe code cannot make the token that calling a drop routine takes, by path or through a
// bound, nor copy one out of a reference.
use std::pin::Pin;

use kelvane::__private::{DropToken, PinnedDrop, PinnedDropForAllParameters};
use kelvane::{kelvane, pinned_drop};

#[kelvane(PinnedDrop)]
struct Guarded {
    #[pin]
    value: u8,
}

#[pinned_drop]
impl PinnedDrop for Guarded {
    fn drop(self: Pin<&mut Self>) {}
}

fn by_path(guarded: Pin<&mut Guarded>) {
    PinnedDrop::drop(guarded, DropToken::new());
}

fn through_a_bound<T: PinnedDrop>(value: Pin<&mut T>) {
    PinnedDropForAllParameters::drop_pinned(value, DropToken::new());
}

fn copied(token: &DropToken) -> DropToken {
    *token
}

fn main() {}
