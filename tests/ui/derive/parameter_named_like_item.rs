// A type or const parameter named like the item would take the item's place in the generated
// impls, which write the item with its arguments; plain and raw names are the same name.
use kelvane::kelvane;

#[kelvane]
struct Buffer<const Buffer: usize> {
    #[pin]
    data: [u8; Buffer],
}

#[kelvane(project = ChoiceProj)]
enum r#Choice<Choice> {
    One(#[pin] Choice),
}

#[kelvane(PinnedDrop)]
struct Guard<'a, r#Guard> {
    #[pin]
    inner: &'a Guard,
}

// Lifetimes live apart.
#[kelvane]
struct r#Lifetime<'Lifetime> {
    #[pin]
    field: &'Lifetime u8,
}

fn main() {}
