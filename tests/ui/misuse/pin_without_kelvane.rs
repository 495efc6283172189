// `#[pin]` on a field of an item without `#[kelvane]`: the compiler's note names the derive that
// `#[kelvane]` attaches, whose name says the fix.
use kelvane::kelvane;

#[kelvane]
struct Projected<F> {
    #[pin]
    inner: F,
}

struct Counted<F> {
    #[pin]
    inner: F,
    polls: u32,
}

fn main() {}
