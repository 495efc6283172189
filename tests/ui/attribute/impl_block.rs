// `#[kelvane]` on an impl block is one error: the impl still compiles, so the names it uses stay
// used, and a `PinnedDrop` impl is the drop routine it was meant to be.
#![deny(unused_imports)]

use std::pin::Pin;

use kelvane::kelvane;

#[kelvane(PinnedDrop)]
struct Guard {
    #[pin]
    field: u8,
}

#[kelvane]
impl PinnedDrop for Guard {
    fn drop(self: Pin<&mut Self>) {
        let _: Pin<&mut u8> = self.project().field;
    }
}

#[kelvane]
impl Guard {
    fn field(self: Pin<&mut Self>) -> Pin<&mut u8> {
        self.project().field
    }
}

fn main() {}
