use kelvane::kelvane;

#[cfg_attr(all(), repr(packed))]
#[kelvane]
struct Before {
    #[pin]
    field: u16,
}

#[kelvane]
#[cfg_attr(all(), repr(packed))]
struct After {
    #[pin]
    field: u16,
}

#[kelvane]
#[cfg_attr(all(), repr(C), cfg_attr(all(), repr(packed(2))))]
struct Nested(#[pin] u16);

fn main() {}
