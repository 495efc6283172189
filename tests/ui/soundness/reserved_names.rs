// The unnamed projection types stand beside the item, so a user's item of the same name is a
// duplicate definition rather than a name that means two things.
use kelvane::kelvane;

struct __SlotProjection;

#[kelvane(project_replace)]
struct Slot<T> {
    #[pin]
    pinned: T,
}

struct __SlotProjectionOwned;

fn main() {}
