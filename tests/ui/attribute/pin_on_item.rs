use kelvane::kelvane;

#[kelvane]
#[pin]
struct Bare {
    f: u8,
}

#[kelvane(project = Proj)]
#[derive(Debug)]
#[pin(__private(project = Proj))]
enum Hidden {
    A,
}

#[kelvane]
#[pin = 1]
pub(crate) struct NameValue;

// A raw name is the plain one.
#[kelvane]
#[r#pin]
struct Raw {
    f: u8,
}

// `#[pin]` is checked before a second `#[kelvane]`, and the first `pin` is the one reported.
#[kelvane]
#[kelvane]
#[pin()]
#[pin]
struct Both;

fn main() {}
