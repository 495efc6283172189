//! The reader against syn: a generated item or `#[pinned_drop]` impl that syn reads must be read
//! alike by the crate, field for field and token for token.
//!
//! What the reader decides is on the soundness path: a `#[pin]` attached to the wrong field, a
//! field missed or a type cut short would be unsound or wrong. syn and the syn-based `Self`
//! rewrite of `oracle` are the independent implementation; tokens are compared with one
//! space between trees, so that spacing and groups without delimiters decide nothing.

use syn::ext::IdentExt;
use syn::visit_mut::VisitMut;

use super::check::{derive_input, tokens};
use super::generate::Case;
use super::oracle::ReplaceReceiver as Oracle;
use crate::kelvane::{crate_path, PinMarker};
use proc_macro2::TokenStream;

use crate::syntax::{self, flatten_none};
use crate::utils::{item_type, CratePath, ReplaceReceiver};

/// The first difference between what syn and the crate read, if any; inputs that syn does not
/// read are left to the other properties.
pub(super) fn compare(case: &Case) -> Result<(), String> {
    let mut diff = Diff::default();
    match case {
        Case::Attribute { item, .. } | Case::Derive { item } => {
            let Ok(parsed) = syn::parse2::<syn::Item>(tokens(item)) else {
                return Ok(());
            };
            if matches!(parsed, syn::Item::Struct(_) | syn::Item::Enum(_)) {
                compare_item(&derive_input(&parsed), &mut diff);
                if let Case::Attribute { args, .. } = case {
                    let must_hand_off = item.contains("#[__open_none") || holds_cfg(&parsed);
                    let input = (tokens(item), &parsed);
                    compare_front_end(&tokens(args), input, must_hand_off, &mut diff);
                }
            }
        }
        Case::PinnedDrop { item, .. } => {
            let input = tokens(item);
            if let Ok(parsed) = syn::parse2::<syn::ItemImpl>(input.clone()) {
                compare_impl(&parsed, &input, &mut diff);
            }
        }
    }
    diff.0.map_or(Ok(()), Err)
}

/// The first difference found.
#[derive(Default)]
struct Diff(Option<String>);

impl Diff {
    fn check(&mut self, what: &str, syn: String, ours: String) {
        if self.0.is_none() && syn != ours {
            self.0 = Some(format!(
                "the readers differ on {what}: syn `{syn}`, ours `{ours}`"
            ));
        }
    }

    fn fail(&mut self, message: &str) {
        self.0.get_or_insert_with(|| message.to_owned());
    }
}

/// `tokens`, syn's or the crate's, with one space between trees.
fn spaced(tokens: impl Into<syntax::TokenStream>) -> String {
    syntax::spaced(tokens.into())
}

/// `#[kelvane(args)]` on `input`.
fn attribute(args: &TokenStream, input: TokenStream) -> TokenStream {
    crate::kelvane::attribute(&args.clone().into(), input.into()).into()
}

/// The hidden derive on `input`.
fn derive(input: TokenStream) -> TokenStream {
    crate::kelvane::derive(input.into()).into()
}

/// The argument attribute with `args` on `input`.
fn remove_markers(args: TokenStream, input: TokenStream) -> TokenStream {
    crate::kelvane::remove_markers(args.into(), input.into()).into()
}

/// The trees of `tokens` as the crate reads them.
fn our_trees(tokens: &TokenStream) -> Vec<syntax::TokenTree> {
    syntax::TokenStream::from(tokens.clone())
        .into_iter()
        .collect()
}

fn syn_tokens(node: &impl quote::ToTokens) -> String {
    spaced(quote::ToTokens::to_token_stream(node))
}

fn our_tokens(node: &(impl syntax::ToTokens + ?Sized)) -> String {
    spaced(syntax::ToTokens::to_token_stream(node))
}

fn compare_item(input: &TokenStream, diff: &mut Diff) {
    let parsed: syn::Item = syn::parse2(input.clone()).expect("the derive input of an item parses");
    let trees = our_trees(input);
    let Some(ours) = syntax::Item::read(&trees) else {
        return diff.fail("the crate's reader rejects a struct or enum that syn reads");
    };
    let (attrs, vis, ident, generics) = match &parsed {
        syn::Item::Struct(item) => (&item.attrs, &item.vis, &item.ident, &item.generics),
        syn::Item::Enum(item) => (&item.attrs, &item.vis, &item.ident, &item.generics),
        _ => unreachable!("only structs and enums are compared"),
    };
    compare_attrs("the item's attributes", attrs, &ours.attrs, diff);
    diff.check("the visibility", syn_tokens(vis), our_tokens(&ours.vis));
    diff.check("the name", ident.to_string(), ours.ident.to_string());
    compare_generics(generics, &ours.generics, diff);

    let self_ty: Vec<syntax::TokenTree> =
        item_type(&ours.ident, &ours.generics).into_iter().collect();
    let oracle_ty: syn::TypePath =
        syn::parse2(item_type(&ours.ident, &ours.generics).into()).expect("the item type parses");
    let rewritten_generics = Oracle(&oracle_ty).replaced_generics(generics);
    let ours_rewritten = ReplaceReceiver(&self_ty).replaced_generics(&ours.generics);
    compare_generics(&rewritten_generics, &ours_rewritten, diff);

    match (&parsed, &ours.data) {
        (syn::Item::Struct(item), syntax::Data::Struct(fields)) => {
            compare_fields(&item.fields, fields, &oracle_ty, &self_ty, diff);
        }
        (syn::Item::Enum(item), syntax::Data::Enum(_, variants)) => {
            diff.check(
                "the number of variants",
                item.variants.len().to_string(),
                variants.len().to_string(),
            );
            for (variant, ours) in item.variants.iter().zip(variants) {
                compare_attrs("a variant's attributes", &variant.attrs, &ours.attrs, diff);
                diff.check(
                    "a variant's name",
                    variant.ident.to_string(),
                    ours.ident.to_string(),
                );
                diff.check(
                    "a discriminant",
                    variant
                        .discriminant
                        .as_ref()
                        .map(|(_, expr)| syn_tokens(expr))
                        .unwrap_or_default(),
                    ours.discriminant
                        .as_ref()
                        .map(our_tokens)
                        .unwrap_or_default(),
                );
                compare_fields(&variant.fields, &ours.fields, &oracle_ty, &self_ty, diff);
            }
        }
        _ => diff.fail("the readers see different kinds of item"),
    }
}

fn compare_attrs(
    what: &str,
    attrs: &[syn::Attribute],
    ours: &[syntax::Attribute],
    diff: &mut Diff,
) {
    let syn: Vec<String> = attrs.iter().map(syn_tokens).collect();
    let ours: Vec<String> = ours.iter().map(our_tokens).collect();
    diff.check(what, syn.join(" | "), ours.join(" | "));
}

fn compare_generics(generics: &syn::Generics, ours: &syntax::Generics, diff: &mut Diff) {
    let (impl_generics, ty_generics, where_clause) = generics.split_for_impl();
    diff.check("the generics", syn_tokens(generics), our_tokens(ours));
    diff.check(
        "the impl generics",
        syn_tokens(&impl_generics),
        spaced(ours.impl_generics()),
    );
    diff.check(
        "the type arguments",
        syn_tokens(&ty_generics),
        spaced(ours.ty_generics()),
    );
    diff.check(
        "the where clause",
        syn_tokens(&where_clause),
        spaced(ours.where_tokens()),
    );
}

fn compare_fields(
    fields: &syn::Fields,
    ours: &syntax::Fields,
    oracle_ty: &syn::TypePath,
    self_ty: &[syntax::TokenTree],
    diff: &mut Diff,
) {
    let shape = |named: bool, unnamed: bool| format!("named {named}, tuple {unnamed}");
    diff.check(
        "the shape of the fields",
        shape(
            matches!(fields, syn::Fields::Named(_)),
            matches!(fields, syn::Fields::Unnamed(_)),
        ),
        shape(
            matches!(ours, syntax::Fields::Named(..)),
            matches!(ours, syntax::Fields::Unnamed(..)),
        ),
    );
    diff.check(
        "the number of fields",
        fields.len().to_string(),
        ours.iter().len().to_string(),
    );
    for (field, ours) in fields.iter().zip(ours.iter()) {
        compare_attrs("a field's attributes", &field.attrs, &ours.attrs, diff);
        diff.check(
            "whether a field is pinned",
            syn_pinned(&field.attrs),
            our_pinned(&ours.attrs, &CratePath::default()),
        );
        diff.check(
            "a field's visibility",
            syn_tokens(&field.vis),
            our_tokens(&ours.vis),
        );
        diff.check(
            "a field's name",
            field
                .ident
                .as_ref()
                .map(ToString::to_string)
                .unwrap_or_default(),
            ours.ident
                .as_ref()
                .map(ToString::to_string)
                .unwrap_or_default(),
        );
        diff.check(
            "a field's type",
            syn_tokens(&field.ty),
            spaced(ours.ty.clone()),
        );
        diff.check(
            "a field's type with `Self` replaced",
            spaced(Oracle(oracle_ty).replaced_type(&field.ty)),
            spaced(ReplaceReceiver(self_ty).replaced_type(&ours.ty)),
        );
    }
}

/// Whether syn's attributes pin the field: one `#[pin]`, plain or raw; an error for another
/// form or a second one.
fn syn_pinned(attrs: &[syn::Attribute]) -> String {
    let pins: Vec<_> = attrs.iter().filter(|attr| is_pin(attr)).collect();
    match &pins[..] {
        [] => "no".to_owned(),
        [pin] if matches!(pin.meta, syn::Meta::Path(_)) => "yes".to_owned(),
        _ => "error".to_owned(),
    }
}

/// Whether syn reads `attr` as a `pin` attribute, plain or raw.
fn is_pin(attr: &syn::Attribute) -> bool {
    attr.path()
        .get_ident()
        .is_some_and(|ident| ident.unraw() == "pin")
}

/// Whether our attributes pin the field under the crate path `krate`.
fn our_pinned(attrs: &[syntax::Attribute], krate: &CratePath) -> String {
    match PinMarker::new(krate).position(attrs) {
        Ok(None) => "no",
        Ok(Some(_)) => "yes",
        Err(_) => "error",
    }
    .to_owned()
}

/// Whether syn sees a `cfg` or `cfg_attr` anywhere in `item`, plain or raw.
fn holds_cfg(item: &syn::Item) -> bool {
    struct Find(bool);
    impl VisitMut for Find {
        fn visit_attribute_mut(&mut self, attr: &mut syn::Attribute) {
            let name = attr
                .path()
                .segments
                .last()
                .map(|segment| segment.ident.unraw());
            self.0 |= name.is_some_and(|name| name == "cfg" || name == "cfg_attr");
        }
    }
    let mut find = Find(false);
    find.visit_item_mut(&mut item.clone());
    find.0
}

/// The front end's output for the item of `input`, its tokens and syn's reading of them, with
/// `args`, in whichever form it takes; an item with a `cfg`, a `cfg_attr` or an attribute from
/// a fragment (`must_hand_off`) must be handed to the derive.
fn compare_front_end(
    args: &TokenStream,
    (input, parsed): (TokenStream, &syn::Item),
    must_hand_off: bool,
    diff: &mut Diff,
) {
    let trees = our_trees(args);
    let Ok(krate) = crate_path(&flatten_none(&trees)) else {
        return;
    };
    let output = attribute(args, input.clone());
    let Ok(syn::File { items, .. }) = syn::parse2(output.clone()) else {
        return;
    };
    match &items[..] {
        [syn::Item::Struct(_) | syn::Item::Enum(_)] => {
            compare_markers(args, &krate, parsed, output, diff);
        }
        [direct @ (syn::Item::Struct(_) | syn::Item::Enum(_)), generated @ ..]
            if !generated.is_empty()
                && generated
                    .iter()
                    .all(|item| matches!(item, syn::Item::Macro(_))) =>
        {
            if must_hand_off {
                return diff.fail(
                    "the front end generated for an item that the compiler must evaluate first",
                );
            }
            let generated = generated
                .iter()
                .map(quote::ToTokens::to_token_stream)
                .collect();
            compare_direct(args, (input, parsed), direct, &generated, diff);
        }
        _ => {}
    }
}

/// The front end's own generation against syn's reading of the item of `input`, given with
/// `args`: the item without the `#[pin]`s is `direct`, and the `generated` items pin exactly
/// the fields that syn sees pinned, and are what the derive generates behind the front end.
fn compare_direct(
    args: &TokenStream,
    (input, parsed): (TokenStream, &syn::Item),
    direct: &syn::Item,
    generated: &TokenStream,
    diff: &mut Diff,
) {
    compare_member_attrs(parsed, direct, diff);

    let handed_off = attribute(args, quote::quote!(#[cfg(all())] #input));
    let handed_off: syn::Item = syn::parse2(handed_off).expect("the handed-off item parses");
    let derived = derive(derive_input(&handed_off));
    diff.check(
        "the generated items beside the derive's",
        spaced(derived),
        spaced(generated.clone()),
    );

    // The template call lists each field in the slot of its kind; the first list is that of the
    // first projection, in declaration order.
    for (field, pinned) in syn_fields(parsed).into_iter().zip(field_kinds(generated)) {
        // A rejected `#[pin]` is reported, and still pins its field.
        let expected = match syn_pinned(&field.attrs) {
            error if error == "error" => "yes".to_owned(),
            expected => expected,
        };
        diff.check(
            "whether a field is pinned by the front end's own generation",
            expected,
            pinned,
        );
    }
}

/// `yes` or `no` for each field of the template call in `tokens`, in order: whether the field,
/// its type and binding, stands in the first of its two slots, the pinned one.
fn field_kinds(tokens: &TokenStream) -> Vec<String> {
    use proc_macro2::TokenTree as Tree;
    let is_field = |slot: &proc_macro2::Group| {
        slot.delimiter() == proc_macro2::Delimiter::Bracket
            && matches!(slot.stream().into_iter().last(),
                Some(Tree::Ident(binding)) if binding.to_string().starts_with("__field"))
    };
    let is_empty = |slot: &proc_macro2::Group| {
        slot.delimiter() == proc_macro2::Delimiter::Bracket && slot.stream().is_empty()
    };
    let trees: Vec<Tree> = tokens.clone().into_iter().collect();
    let mut kinds = Vec::new();
    // The two slots end a field's entry, before its comma.
    for window in trees.windows(3) {
        if let [Tree::Group(pinned), Tree::Group(unpinned), Tree::Punct(comma)] = window {
            let slots = (is_field(pinned) && is_empty(unpinned))
                || (is_empty(pinned) && is_field(unpinned));
            if comma.as_char() == ',' && slots {
                let pinned = if is_field(pinned) { "yes" } else { "no" };
                kinds.push(pinned.to_owned());
            }
        }
    }
    if !kinds.is_empty() {
        return kinds;
    }
    // The first group that lists fields, depth first.
    trees
        .iter()
        .filter_map(|tree| match tree {
            Tree::Group(group) => Some(field_kinds(&group.stream())),
            _ => None,
        })
        .find(|kinds| !kinds.is_empty())
        .unwrap_or_default()
}

/// The front end's markers against syn's reading of the item `parsed` it is given with `args`,
/// whose crate path is `krate`: the derive pins exactly the fields of the rewritten item in
/// `output` that syn sees pinned in `parsed`, and removing the markers leaves each field and
/// variant its other attributes as they were.
fn compare_markers(
    args: &TokenStream,
    krate: &CratePath,
    parsed: &syn::Item,
    output: TokenStream,
    diff: &mut Diff,
) {
    let Ok(syn::File { items, .. }) = syn::parse2(output.clone()) else {
        return;
    };
    let [rewritten @ (syn::Item::Struct(_) | syn::Item::Enum(_))] = &items[..] else {
        return;
    };

    let user: syn::Item = syn::parse2(derive_input(parsed)).expect("the derive input parses");
    let derive = our_trees(&derive_input(rewritten));
    let Some(ours) = syntax::Item::read(&derive) else {
        return diff.fail("the crate's reader rejects the front end's output");
    };
    for (field, ours) in syn_fields(&user).into_iter().zip(ours.fields()) {
        diff.check(
            "whether a field is pinned behind the front end",
            syn_pinned(&field.attrs),
            our_pinned(&ours.attrs, krate),
        );
    }

    let removed = remove_markers(quote::quote!(__private(#args)), output);
    let removed: syn::Item = syn::parse2(removed).expect("the item without markers parses");
    compare_member_attrs(parsed, &removed, diff);
}

/// Each field and variant of `left`, what the macros leave of `parsed`, has the attributes it
/// has in `parsed` but its `#[pin]`s.
fn compare_member_attrs(parsed: &syn::Item, left: &syn::Item, diff: &mut Diff) {
    let joined = |attrs: Vec<&syn::Attribute>| {
        let attrs: Vec<String> = attrs.into_iter().map(syn_tokens).collect();
        attrs.join(" | ")
    };
    for (given, left) in member_attrs(parsed).into_iter().zip(member_attrs(left)) {
        let given = given.iter().filter(|attr| !is_pin(attr)).collect();
        diff.check(
            "the attributes of a field or variant without the markers",
            joined(given),
            joined(left.iter().collect()),
        );
    }
}

/// The fields of a struct, or of every variant of an enum, in declaration order.
fn syn_fields(item: &syn::Item) -> Vec<&syn::Field> {
    match item {
        syn::Item::Struct(item) => item.fields.iter().collect(),
        syn::Item::Enum(item) => item
            .variants
            .iter()
            .flat_map(|variant| &variant.fields)
            .collect(),
        _ => Vec::new(),
    }
}

/// The attributes of each variant and field, in declaration order, a variant's before its
/// fields'.
fn member_attrs(item: &syn::Item) -> Vec<&[syn::Attribute]> {
    match item {
        syn::Item::Struct(item) => item.fields.iter().map(|field| &field.attrs[..]).collect(),
        syn::Item::Enum(item) => item
            .variants
            .iter()
            .flat_map(|variant| {
                std::iter::once(&variant.attrs[..])
                    .chain(variant.fields.iter().map(|field| &field.attrs[..]))
            })
            .collect(),
        _ => Vec::new(),
    }
}

fn compare_impl(parsed: &syn::ItemImpl, input: &TokenStream, diff: &mut Diff) {
    let trees = our_trees(input);
    let ours = match syntax::ImplBlock::read(&trees) {
        Ok(ours) => ours,
        Err(err) => {
            return diff.fail(&format!(
                "the crate's reader rejects an impl that syn reads: {err}"
            ))
        }
    };
    compare_attrs("the impl's attributes", &parsed.attrs, &ours.attrs, diff);
    diff.check(
        "whether the impl is unsafe",
        parsed.unsafety.is_some().to_string(),
        ours.unsafety.is_some().to_string(),
    );
    compare_generics(&parsed.generics, &ours.generics, diff);
    diff.check(
        "the trait",
        parsed
            .trait_
            .as_ref()
            .map(|(path, _)| syn_tokens(path))
            .unwrap_or_default(),
        ours.trait_
            .as_ref()
            .map(|(path, _)| our_tokens(&path[..]))
            .unwrap_or_default(),
    );
    let self_ty = ungroup(&parsed.self_ty);
    diff.check(
        "the self type",
        syn_tokens(self_ty),
        our_tokens(&ours.self_ty[..]),
    );
    diff.check(
        "the number of items",
        parsed.items.len().to_string(),
        ours.items.len().to_string(),
    );
    for (item, ours_item) in parsed.items.iter().zip(&ours.items) {
        let (syn::ImplItem::Fn(method), syntax::ImplItem::Fn(ours_method)) = (item, ours_item)
        else {
            let kind = |is_fn: bool| if is_fn { "a method" } else { "another item" };
            diff.check(
                "the kind of an item",
                kind(matches!(item, syn::ImplItem::Fn(_))).to_owned(),
                kind(matches!(ours_item, syntax::ImplItem::Fn(_))).to_owned(),
            );
            continue;
        };
        compare_method(method, ours_method, diff);
    }
}

fn compare_method(method: &syn::ImplItemFn, ours: &syntax::ImplItemFn, diff: &mut Diff) {
    let sig = &method.sig;
    diff.check(
        "a method's name",
        sig.ident.to_string(),
        ours.sig.ident.to_string(),
    );
    diff.check(
        "a method's parameters",
        syn_tokens(&sig.inputs),
        spaced(ours.sig.input_tokens()),
    );
    diff.check(
        "a method's signature",
        syn_tokens(sig),
        our_tokens(&ours.sig),
    );
    diff.check(
        "a method's body",
        syn_tokens(&method.block),
        our_tokens(ours.body()),
    );
}

/// `ty` without the groups without delimiters around it.
fn ungroup(ty: &syn::Type) -> &syn::Type {
    match ty {
        syn::Type::Group(group) => ungroup(&group.elem),
        ty => ty,
    }
}
