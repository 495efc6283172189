// With the runtime crate's path given, the errors that point at an argument
// still do.
use kelvane::kelvane;

fn assert_unpin<T: Unpin>() {}

#[kelvane(crate = kelvane, UnsafeUnpin, PinnedDrop)]
struct Missing {
    #[pin]
    field: u8,
}

fn main() {
    assert_unpin::<Missing>();
}
