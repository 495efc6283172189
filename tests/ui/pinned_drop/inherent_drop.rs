// A type with a drop routine has an inherent method `drop` beside it, which the user's own
// inherent `drop` collides with.
use std::pin::Pin;

use kelvane::{kelvane, pinned_drop};

#[kelvane(PinnedDrop)]
struct Connection {
    #[pin]
    stream: u8,
}

#[pinned_drop]
impl PinnedDrop for Connection {
    fn drop(self: Pin<&mut Self>) {}
}

impl Connection {
    fn drop(&mut self) {}
}

fn main() {}
