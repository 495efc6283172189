use kelvane::kelvane;

#[kelvane]
struct List {
    #[pin(x)]
    field: u8,
}

#[kelvane]
struct NameValue(#[pin = 1] u8);

#[kelvane]
struct Duplicate {
    #[pin]
    #[pin]
    field: u8,
}

#[kelvane]
struct ListThenBare {
    #[pin(x)]
    #[pin]
    field: u8,
}

#[kelvane]
struct BareThenList {
    ok: u8,
    #[pin]
    #[pin(x)]
    field: u8,
}

#[kelvane(project = VariantFieldProj)]
enum VariantField {
    A(#[pin] u8),
    B {
        #[pin]
        #[pin]
        field: u8,
    },
}

fn main() {}
