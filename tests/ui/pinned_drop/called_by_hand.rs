// A drop routine runs when its value is dropped, never by a call: a call of `drop` on a
// `Pin<&mut _>` of the value says so at the call, for a generic type, one without parameters and
// one whose routine names the runtime crate by a path, where `Drop::drop` would suggest
// `drop(value.as_mut())`, which compiles and drops only the reference. On an owning pointer or
// the unpinned value the call stays the compiler's explicit destructor call, whose suggestion
// drops the value.
use std::pin::{pin, Pin};

use kelvane::{kelvane, pinned_drop};

#[kelvane(PinnedDrop)]
struct Buffered<S> {
    #[pin]
    stream: S,
    buffer: Vec<u8>,
}

#[pinned_drop]
impl<S> PinnedDrop for Buffered<S> {
    fn drop(self: Pin<&mut Self>) {
        self.project().buffer.clear();
    }
}

#[kelvane(PinnedDrop)]
struct Plain {
    #[pin]
    value: u8,
}

#[pinned_drop]
impl PinnedDrop for Plain {
    fn drop(self: Pin<&mut Self>) {}
}

mod reexport {
    pub use kelvane::*;
}

#[kelvane(PinnedDrop, crate = crate::reexport)]
struct ByPath<'a> {
    #[pin]
    value: &'a u8,
}

#[pinned_drop(crate = crate::reexport)]
impl PinnedDrop for ByPath<'_> {
    fn drop(self: Pin<&mut Self>) {}
}

fn pinned(
    mut buffered: Pin<&mut Buffered<()>>,
    mut plain: Pin<Box<Plain>>,
    by_path: Pin<&mut ByPath<'_>>,
) {
    buffered.as_mut().drop();
    plain.as_mut().drop();
    plain.drop();
    by_path.drop();
}

fn unpinned(mut plain: Plain) {
    Drop::drop(&mut plain);
    plain.drop();
}

fn main() {
    let buffered = pin!(Buffered {
        stream: (),
        buffer: Vec::new()
    });
    let by_path = pin!(ByPath { value: &0 });
    pinned(buffered, Box::pin(Plain { value: 0 }), by_path);
    unpinned(Plain { value: 0 });
}
