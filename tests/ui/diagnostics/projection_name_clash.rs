// A projection name that an item of the module already has: the duplicate definition, then the
// errors of the generated code that the name now leads to the other item.
use kelvane::kelvane;

struct Proj;

#[kelvane(project = Proj)]
struct Pair<T> {
    #[pin]
    pinned: T,
    unpinned: u8,
}

fn main() {}
