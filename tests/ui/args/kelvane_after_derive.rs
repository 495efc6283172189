use kelvane::__private::__KelvaneInternalDerive;
use kelvane::kelvane;

// The derive sees a `#[kelvane]` that comes after it on the item.
#[derive(__KelvaneInternalDerive)]
#[kelvane]
struct AfterDerive {
    f: u8,
}

// The derive checks for `#[kelvane]` before any `pin`; the attribute's own
// expansion then rejects the `pin` on the item.
#[derive(__KelvaneInternalDerive)]
#[pin(__private())]
#[kelvane(PinnedDrop)]
struct AfterDeriveAndHidden {
    f: u8,
}

fn main() {}
