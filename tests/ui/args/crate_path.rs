use kelvane::kelvane;

#[kelvane(crate)]
struct MissingEq {
    #[pin]
    f: u8,
}

#[kelvane(PinnedDrop, crate =, project = P)]
struct MissingPath {
    #[pin]
    f: u8,
}

#[kelvane(crate = 1)]
struct Literal {
    #[pin]
    f: u8,
}

#[kelvane(crate = kelvane::)]
struct TrailingColons {
    #[pin]
    f: u8,
}

#[kelvane(crate = kelvane<u8>, PinnedDrop)]
struct GenericArguments {
    #[pin]
    f: u8,
}

#[kelvane(crate = "not a path")]
struct NotAPath {
    #[pin]
    f: u8,
}

#[kelvane(crate = ::kelvane, project = P, crate = kelvane)]
struct Duplicate {
    #[pin]
    f: u8,
}

// Errors are found left to right, with or without `crate`.
#[kelvane(foo, crate = ::kelvane)]
struct UnexpectedBeforeCrate {
    #[pin]
    f: u8,
}

#[kelvane]
struct OnPin {
    #[pin(crate = kelvane)]
    f: u8,
}

// Inside the generated impls, a generic parameter would take the place of the crate's name.
#[allow(non_camel_case_types, non_upper_case_globals)]
mod shadowed {
    use kelvane as kv;

    use super::kelvane;

    #[kelvane(crate = kv)]
    struct TypeParameter<kv> {
        #[pin]
        f: kv,
    }

    #[kelvane(project = P, crate = r#kv)]
    struct ConstParameter<'a, const kv: usize> {
        #[pin]
        f: &'a [u8; kv],
    }

    #[kelvane(crate = "kv")]
    enum InString<T, kv> {
        A(#[pin] T, kv),
    }
}

fn main() {}
