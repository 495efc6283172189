// Only the bare name `kelvane` counts as a second `#[kelvane]`: the first
// expansion lets `#[kelvane::kelvane]` through, and the second expansion then
// finds the hidden attribute that the first one added.
#[kelvane::kelvane]
#[kelvane::kelvane]
struct Qualified {
    f: u8,
}

fn main() {}
