// Safe code cannot run a drop routine: calling it takes a token that only the generated `Drop`
// impl makes, and safe code can neither construct nor clone one. A hand-written impl of the
// hidden trait, which would receive one, needs `unsafe`. The errors of the later checks, the
// unsafe calls and the moves, are those of `drop_token_unsafe.rs`.
use std::pin::Pin;

use kelvane::__private::{DropToken, PinnedDrop};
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

#[kelvane(PinnedDrop)]
struct Other {
    #[pin]
    value: u8,
}

impl PinnedDrop for Other {}

fn by_method(guarded: Pin<&mut Guarded>) {
    guarded.drop();
}

fn constructed() -> DropToken {
    DropToken(())
}

fn cloned(token: &DropToken) -> DropToken {
    token.clone()
}

fn defaulted() -> DropToken {
    DropToken::default()
}

// Called by path, past the stand-in `drop` that a method call finds.
fn by_path(guarded: Pin<&mut Guarded>) {
    PinnedDrop::drop(guarded);
}

fn main() {}
