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

fn main() {}
