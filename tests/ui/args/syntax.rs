use kelvane::kelvane;

#[kelvane(,)]
struct LeadingComma;

#[kelvane(PinnedDrop,,)]
struct DoubleComma;

#[kelvane(PinnedDrop UnsafeUnpin)]
struct MissingComma;

#[kelvane(PinnedDrop; UnsafeUnpin)]
struct Semicolon;

#[kelvane(struct)]
struct Keyword;

#[kelvane(pinned_drop)]
struct WrongCase;

#[kelvane(not valid at all)]
struct NotValid;

#[kelvane(Replace)]
enum Removed {
    V,
}

fn main() {}
