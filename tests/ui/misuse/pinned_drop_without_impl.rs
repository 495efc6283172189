use kelvane::kelvane;

#[kelvane(PinnedDrop)]
struct Struct<T> {
    #[pin]
    field: T,
}

#[kelvane(project = EnumProj, PinnedDrop)]
enum Enum {
    A(#[pin] u8),
}

fn main() {}
