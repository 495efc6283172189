use kelvane::kelvane;

#[kelvane]
#[kelvane]
struct Twice {
    f: u8,
}

#[kelvane(PinnedDrop)]
#[repr(C)]
#[kelvane(project = Proj)]
#[kelvane]
enum Thrice {
    A,
}

fn main() {}
