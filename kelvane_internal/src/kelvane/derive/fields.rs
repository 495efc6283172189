//! The field visitor shared by structs and enum variants: the patterns, pins and field lists of the template call.

use super::super::args::UnpinMode;
use super::super::marker::PinMarker;
use super::context::Context;
use super::output::{lint_allowances, lint_levels};
use crate::syntax::{
    flatten_none, ident_eq, is_name, read_mod_path, Attribute, Cursor, Delimiter, Error, Field,
    Fields, Group, Ident, MetaKind, Result, Span, TokenStream, TokenTree, Variant,
};
use crate::utils::{contains_ident, first_span};

/// What the fields of one struct or variant contribute to the template call.
pub(super) struct ProjectedFields {
    /// The destructuring group, `$field: $binding,`, or `$binding,` for a tuple field or a field
    /// named like its binding, per field; it also builds a projection from the bindings once
    /// the pinned ones are pinned.
    ///
    /// Each is pinned as it is, with no expected type to coerce it to, so
    /// that a projection type whose field type means another type than the item's
    /// field does is a type error rather than a deref coercion.
    pub(super) pattern: TokenStream,
    /// The bindings of the pinned fields, the last first.
    pub(super) pins: TokenStream,
    /// The fields as the call lists them, without their braces or parentheses.
    pub(super) fields: TokenStream,
    /// The delimiter around the fields.
    pub(super) delim: Delimiter,
}

/// Visits `fields` in order, recording the type of each `#[pin]` field in `cx`, and the
/// warning for each `PhantomPinned` field without it.
pub(super) fn visit_fields<'a>(
    cx: &mut Context<'a>,
    variant: Option<&Variant>,
    fields: &'a [Field],
    delim: Delimiter,
) -> Result<ProjectedFields> {
    let mut pattern = TokenStream::new();
    let mut pinned_bindings = Vec::new();
    let mut entries = TokenStream::new();
    let marker = PinMarker::new(&cx.krate);

    for (index, field) in fields.iter().enumerate() {
        let Field {
            attrs,
            vis,
            ident,
            colon,
            ty,
            ..
        } = field;
        let binding = field_binding(index, field);
        // A field named like its binding is written shorthand, as `non_shorthand_field_patterns`
        // and the projection's struct expression want it.
        let label = ident
            .as_ref()
            .filter(|name| !is_name(name, &binding.to_string()))
            .map(|name| quote!(#name #colon));
        quote_extend!(pattern => #label #binding,);

        let pinned = match reject_crate_on_pin(&marker, attrs).and_then(|()| marker.position(attrs))
        {
            Ok(position) => position.is_some(),
            // A rejected `#[pin]` still pins its field, so that the uses of the projection
            // report nothing more.
            Err(error) => {
                cx.rejected.push(error);
                true
            }
        };
        if pinned {
            cx.pinned_field_types.push(ty);
            pinned_bindings.push(TokenTree::Ident(binding.clone()));
        } else if let (UnpinMode::Automatic, Some(span)) = (cx.unpin_mode, phantom_pinned_span(ty))
        {
            let variant_lints = variant.map(|variant| lint_levels(&variant.attrs));
            let field_lints = lint_levels(attrs);
            let warning = unpinned_phantom_pinned(cx, span);
            quote_extend!(cx.warnings => #variant_lints #field_lints #warning);
        }
        // The field's allowances reach the fields that repeat its name and type; its visibility
        // comes in the same list, which the templates write out before the name.
        let mut lints = lint_allowances(attrs);
        quote_extend!(lints => #vis);
        let lints = bracketed(lints);
        // The type and the binding stand in the slot of the field's kind, the pinned one first.
        let ty = referent_type(cx, &cx.projection.field_type(ty));
        let slot = bracketed(quote!(#ty, #binding));
        let empty = bracketed(TokenStream::new());
        let (pinned_slot, unpinned_slot) = if pinned { (slot, empty) } else { (empty, slot) };
        let name = ident.as_ref().map(|name| quote!(#name :));
        quote_extend!(entries => #lints #name #pinned_slot #unpinned_slot,);
    }

    pinned_bindings.reverse();
    Ok(ProjectedFields {
        pattern: surround(delim, pattern),
        pins: bracketed(TokenStream::from(pinned_bindings)),
        fields: entries,
        delim,
    })
}

/// The field type `proj_ty` as the projections take it: as it is, or for a type with a trait
/// object in `FieldType<..>`.
///
/// A trait object without a lifetime bound takes the lifetime of the reference
/// around it (`&'pin mut dyn Tr` is `&'pin mut (dyn Tr + 'pin)`), where the field's
/// whole type takes the trait's own bound, or `'static`. A type argument of an alias
/// without bounds takes that same default.
fn referent_type(cx: &Context<'_>, proj_ty: &TokenStream) -> TokenStream {
    if !contains_ident(proj_ty, "dyn") {
        return proj_ty.clone();
    }
    let krate = &cx.krate;
    quote!(#krate::__private::FieldType<#proj_ty>)
}

/// The binding of the `index`-th field in the patterns, `__field{index}`, at the field's name
/// or, for a tuple field, at its type.
///
/// An identifier in a pattern names a constant or unit struct of that name
/// wherever it comes from, so the binding must not be the field's own name: an
/// item named like the field would take its place. The span is the user's as
/// it is, so that a type error in a projection is reported as one in the field.
fn field_binding(index: usize, field: &Field) -> Ident {
    let span = match &field.ident {
        Some(ident) => ident.span(),
        None => first_span(&field.ty),
    };
    Ident::new(&format!("__field{index}"), span)
}

/// The span of the last segment of `ty` when it is a path that ends in `PhantomPinned`,
/// without generic arguments.
fn phantom_pinned_span(ty: &TokenStream) -> Option<Span> {
    let trees = flatten_none(ty.trees());
    let mut cursor = Cursor::new(&trees, Span::call_site());
    let path = read_mod_path(&mut cursor).ok()?;
    match path.last() {
        Some(TokenTree::Ident(last)) if cursor.is_empty() && is_name(last, "PhantomPinned") => {
            Some(last.span())
        }
        _ => None,
    }
}

/// The block that warns at `span`, the type of an unpinned `PhantomPinned` field, that the
/// field does not keep the item from being `Unpin`.
///
/// The warning is the runtime crate's deprecation of `UnpinnedPhantomPinned`, used through an
/// alias at the span of the field's type: the compiler does not report a lint at a span of the
/// macro's own, which it takes for code inside an external macro. The `use` itself is allowed,
/// so that the warning comes once, also through a path that another crate's macro wrote.
fn unpinned_phantom_pinned(cx: &Context<'_>, span: Span) -> TokenStream {
    let krate = &cx.krate;
    let alias = Ident::new("__UnpinnedPhantomPinned", span);
    quote! {
        {
            #[allow(deprecated)]
            use #krate::UnpinnedPhantomPinned as #alias;
            let _ = #alias;
        }
    }
}

/// Fails when a field's first `#[pin]` is given `crate = ...`, an argument of the item's
/// `#[kelvane(...)]`.
fn reject_crate_on_pin(marker: &PinMarker<'_>, attrs: &[Attribute]) -> Result<()> {
    let Some(MetaKind::List(list)) = marker.find(attrs).map(|attr| &attr.meta.kind) else {
        return Ok(());
    };
    let first = list.stream().into_iter().next();
    if matches!(first, Some(TokenTree::Ident(ident)) if ident_eq(&ident, "crate")) {
        return Err(Error::new_spanned(
            &list.stream(),
            "`crate` argument may only be used in #[kelvane(...)], not in #[pin]",
        ));
    }
    Ok(())
}

/// The fields of named or tuple `fields` and the delimiter around them; `None` for unit fields.
pub(super) fn field_list(fields: &Fields) -> Option<(&[Field], Delimiter)> {
    match fields {
        Fields::Named(_, fields) => Some((fields, Delimiter::Brace)),
        Fields::Unnamed(_, fields) => Some((fields, Delimiter::Parenthesis)),
        Fields::Unit => None,
    }
}

/// One group with `delim` around `tokens`.
pub(super) fn surround(delim: Delimiter, tokens: TokenStream) -> TokenStream {
    TokenTree::Group(Group::new(delim, tokens)).into()
}

/// `tokens` in brackets, a list that a template writes out as it is.
pub(super) fn bracketed(tokens: TokenStream) -> TokenStream {
    surround(Delimiter::Bracket, tokens)
}
