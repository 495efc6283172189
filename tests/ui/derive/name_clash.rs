use kelvane::kelvane;

#[kelvane(project = A)]
struct A {
    #[pin]
    field: u8,
}

#[kelvane(project_ref = B)]
struct B {
    #[pin]
    field: u8,
}

#[kelvane(project_replace = C)]
struct C {
    #[pin]
    field: u8,
}

#[kelvane(project = Proj, project_ref = D)]
enum D {
    V(#[pin] u8),
}

#[kelvane(project_replace = E)]
enum E {
    V(#[pin] u8),
}

// A raw name is the plain one.
#[kelvane(project = r#F)]
struct F {
    #[pin]
    field: u8,
}

// A type or const parameter of the item would take the projection type's place in the
// methods, which are generic over the item's parameters; lifetimes live apart.
#[kelvane(project = T)]
struct G<T> {
    #[pin]
    field: T,
}

#[kelvane(project = HProj, project_ref = r#N)]
struct H<const N: usize> {
    #[pin]
    field: [u8; N],
}

#[kelvane(project_replace = U)]
enum I<'a, r#U> {
    V(#[pin] &'a U),
}

#[kelvane(project = JProj)]
struct J<'JProj> {
    #[pin]
    field: &'JProj u8,
}

fn main() {}
