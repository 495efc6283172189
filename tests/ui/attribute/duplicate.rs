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

// A raw name is the plain one.
#[kelvane]
#[r#kelvane]
struct Raw {
    f: u8,
}

fn main() {}
