use kelvane::kelvane;

#[kelvane]
#[repr(packed)]
struct Packed {
    #[pin]
    field: u8,
}

#[kelvane]
#[repr(C, packed)]
struct CPacked(#[pin] u8);

#[kelvane]
#[repr(packed(2))]
struct PackedN {
    field: u16,
}

#[kelvane]
#[repr(packed = 2)]
struct PackedNameValue {
    field: u16,
}

#[kelvane]
#[repr(C)]
#[repr(packed)]
struct SecondRepr {
    field: u8,
}

// The compiler reads raw identifiers as the plain ones.
#[kelvane]
#[r#repr(packed)]
struct RawRepr {
    #[pin]
    field: u32,
}

#[kelvane]
#[repr(r#packed(2))]
struct RawPacked {
    #[pin]
    field: u32,
}

// Reported as packed although it has no fields.
#[kelvane]
#[repr(packed)]
struct PackedUnit;

#[kelvane(project = EnumPackedProj)]
#[repr(u8, packed)]
enum EnumPacked {
    A(#[pin] u8),
}

#[kelvane(project = EnumPackedNProj)]
#[repr(packed(2))]
enum EnumPackedN {
    A(#[pin] u8),
}

#[kelvane(project = EnumPackedNameValueProj)]
#[repr(packed = 2)]
enum EnumPackedNameValue {
    A(#[pin] u8),
}

// Contents that are not meta items are reported as the reader finds them.
#[kelvane]
#[repr("C")]
struct Unreadable {
    field: u8,
}

fn main() {}
