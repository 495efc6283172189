// The first expansion lets a second `#[kelvane]` by path through, as it knows
// only the bare name; the second expansion then finds the argument attribute
// that the first one added, and reports itself.
#[kelvane::kelvane]
#[kelvane::kelvane]
struct Qualified {
    f: u8,
}

fn main() {}
