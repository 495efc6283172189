use kelvane::kelvane;

#[kelvane]
fn function() {}

#[kelvane]
#[allow(dead_code)]
union Union {
    a: u8,
    b: u16,
}

#[kelvane(PinnedDrop)]
type Alias = u8;

#[kelvane]
impl Alias {}

// The item kind is checked first: a union that also carries `#[pin]` and a
// second `#[kelvane]` reports only the kind.
#[kelvane]
#[pin]
#[kelvane]
pub union Both {
    a: u8,
}

fn main() {}
