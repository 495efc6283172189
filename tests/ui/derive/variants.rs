use kelvane::kelvane;

#[kelvane(project = DiscriminantProj)]
#[repr(u8)]
enum Discriminant {
    A(#[pin] u8) = 1,
    B = 2,
}

#[kelvane(project = PinnedVariantProj)]
enum PinnedVariant {
    A(u8),
    #[pin]
    B(u8),
}

// A raw name is the plain one.
#[kelvane(project = RawPinnedVariantProj)]
enum RawPinnedVariant {
    #[r#pin]
    A(u8),
}

// The discriminant is reported before the variant's `#[pin]`.
#[kelvane(project = BothProj)]
enum Both {
    #[pin]
    A = 1,
}

fn main() {}
