use kelvane::__private::WriteKelvaneOnTheItem;
use kelvane::kelvane;

// The derive sees a `#[kelvane]` that comes after it on the item.
#[derive(WriteKelvaneOnTheItem)]
#[kelvane]
struct AfterDerive {
    f: u8,
}

// The derive checks for `#[kelvane]` before any `pin`; the attribute's own
// expansion then rejects the `pin` on the item.
#[derive(WriteKelvaneOnTheItem)]
#[pin(__private())]
#[kelvane(PinnedDrop)]
struct AfterDeriveAndHidden {
    f: u8,
}

fn main() {}
