//! The `#[pinned_drop]` attribute: validation of an `impl PinnedDrop` block and its rewriting.

use crate::syntax::{
    flatten_none, ident_eq, is_name, is_path_type, path_segments, split_commas, Attribute, Cursor,
    Delimiter, Error, FnArg, Group, Ident, ImplBlock, ImplItem, ImplItemFn, ParamKind, Punct,
    Result, Signature, Spacing, Span, ToTokens, TokenStream, TokenTree,
};
use crate::utils::{first_span, param_named, params_of_kinds, CratePath};

const RECEIVER_MESSAGE: &str = "method `drop` must take an argument `self: Pin<&mut Self>`";

/// Expands `#[pinned_drop(args)]` on `input`: the rewritten impl, or the error and a placeholder impl.
pub(crate) fn attribute(args: &TokenStream, input: TokenStream) -> TokenStream {
    let tokens = input.into_trees();
    let item = match ImplBlock::read(&tokens) {
        Ok(item) => item,
        Err(error) => return error.into_compile_error(),
    };
    let args = parse_args(args).and_then(|krate| {
        // Only a type parameter takes the place of the path's first segment
        // here: the impl is the user's, and the output writes no arguments.
        krate.ensure_not_shadowed(&params_of_kinds(&item.generics, &[ParamKind::Type]))?;
        Ok(krate)
    });
    let (krate, validated) = match args {
        Ok(krate) => {
            let validated = validate_impl(&item, &tokens);
            (krate, validated)
        }
        Err(error) => (CratePath::default(), Err(error)),
    };
    match validated {
        Ok(()) => expand_impl(&item, &krate),
        Err(error) => {
            let mut tokens = error.into_compile_error();
            if let Some(placeholder) = placeholder_impl(&item, &krate) {
                tokens.append_owned(placeholder);
            }
            tokens
        }
    }
}

/// The runtime crate's path from the arguments, which are nothing or `crate = path`.
fn parse_args(args: &TokenStream) -> Result<CratePath> {
    let tokens = args.trees();
    let tokens = flatten_none(tokens);
    let mut input = Cursor::new(&tokens, Span::call_site());
    let mut krate = CratePath::default();
    while !input.is_empty() {
        if !input.peek_keyword("crate") {
            let rest = TokenStream::from(input.rest());
            return Err(Error::new_spanned(
                &rest,
                format!("unexpected argument: `{rest}`"),
            ));
        }
        krate.parse_argument(&mut input)?;
        if !input.is_empty() {
            input.expect_punct(',')?;
        }
    }
    Ok(krate)
}

/// An empty `PinnedDrop` impl for a path self type, so that the error above stays the only one.
///
/// Its routine takes the receiver through the user's own path of `Pin`, where a method of the
/// impl names one, so that an import of it that only the refused impl uses is still used.
fn placeholder_impl(input: &ImplBlock, krate: &CratePath) -> Option<TokenStream> {
    if !is_path_type(&input.self_ty) {
        return None;
    }
    let impl_generics = input.generics.impl_generics();
    let where_clause = input.generics.where_tokens();
    let self_ty = &input.self_ty[..];
    let routine = input.items.iter().find_map(|item| match item {
        ImplItem::Fn(method) => users_pin(&method.sig).map(|pin| {
            let token = token_param(krate);
            quote!(fn drop(self: #pin<&mut Self>, #token) {})
        }),
        _ => None,
    });
    Some(quote! {
        unsafe impl #impl_generics #krate::__private::PinnedDrop for #self_ty #where_clause {
            #routine
        }
    })
}

/// The path of `Pin` that the receiver of `sig` names, as in `self: std::pin::Pin<&Self>`,
/// its arguments left out.
fn users_pin(sig: &Signature) -> Option<TokenStream> {
    let (arg, _) = sig.inputs.first()?;
    let ty = arg.receiver.as_ref()?.ty.as_ref()?;
    let ty = flatten_none(ty);
    let segments = path_segments(&ty)?;
    let (last, arguments) = segments.last()?;
    let path_length = ty.len() - (*arguments)?.len() - 2;
    is_name(last, "Pin").then(|| TokenStream::from(&ty[..path_length]))
}

/// The routine's last parameter, the token that calling it takes, which no name binds.
fn token_param(krate: &CratePath) -> TokenStream {
    quote!(_: #krate::__private::DropToken,)
}

/// Accepts exactly `impl PinnedDrop for Path { fn drop(self: Pin<&mut Self>) { ... } }`;
/// `tokens` are those of the whole impl.
fn validate_impl(item: &ImplBlock, tokens: &[TokenTree]) -> Result<()> {
    const TRAIT_MESSAGE: &str =
        "#[pinned_drop] may only be used on implementation for the `PinnedDrop` trait";

    for attr in item.attrs.iter().chain(&item.inner_attrs) {
        if attr.is("pinned_drop") {
            return Err(Error::new_spanned(
                attr,
                "duplicate #[pinned_drop] attribute",
            ));
        }
    }
    let Some((trait_path, _)) = &item.trait_ else {
        return Err(Error::new_spanned(&item.self_ty, TRAIT_MESSAGE));
    };
    if !matches!(&trait_path[..], [TokenTree::Ident(ident)] if is_name(ident, "PinnedDrop")) {
        return Err(Error::new_spanned(trait_path, TRAIT_MESSAGE));
    }
    if let Some(bang) = &item.polarity {
        let trait_path = &trait_path[..];
        return Err(Error::new_spanned(
            &quote!(#bang #trait_path),
            TRAIT_MESSAGE,
        ));
    }
    if let Some(unsafety) = &item.unsafety {
        return Err(Error::new_spanned(
            unsafety,
            "implementing the trait `PinnedDrop` is not unsafe",
        ));
    }
    if item.items.is_empty() {
        return Err(Error::new_spanned(
            &tokens,
            "not all trait items implemented, missing: `drop`",
        ));
    }
    if !is_path_type(&item.self_ty) {
        return Err(Error::new_spanned(
            &item.self_ty,
            "implementing the trait `PinnedDrop` on this type is unsupported",
        ));
    }

    for (index, impl_item) in item.items.iter().enumerate() {
        match impl_item {
            ImplItem::Const(tokens, ident) => return Err(not_a_member(tokens, "const", ident)),
            ImplItem::Type(tokens, ident) => return Err(not_a_member(tokens, "type", ident)),
            ImplItem::Fn(method) => {
                validate_sig(&method.sig)?;
                if index != 0 {
                    return Err(Error::new_spanned(
                        &**method,
                        "duplicate definitions with name `drop`",
                    ));
                }
                validate_attrs(&method.attrs)?;
            }
            ImplItem::Other(tokens) => {
                return Err(Error::new_spanned(
                    tokens,
                    "unsupported item in #[pinned_drop] impl",
                ));
            }
        }
    }
    Ok(())
}

/// The error for the associated `kind` item `ident`, which `PinnedDrop` does not have.
fn not_a_member(item: &TokenStream, kind: &str, ident: &Ident) -> Error {
    Error::new_spanned(
        item,
        format!("{kind} `{ident}` is not a member of trait `PinnedDrop`"),
    )
}

/// Refuses `#[target_feature]` on the routine, also inside `cfg_attr`: the generated `Drop` impl
/// would run it where nothing checks that the features are there.
fn validate_attrs(attrs: &[Attribute]) -> Result<()> {
    match attr_holding(attrs, "target_feature") {
        Some(attr) => Err(Error::new_spanned(
            attr,
            "a `#[pinned_drop]` routine may not have `#[target_feature]`: the `Drop` impl of its type runs it without checking that the features are there",
        )),
        None => Ok(()),
    }
}

/// Accepts exactly the signature `fn drop(self: Pin<&mut Self>)`, optionally `-> ()`.
fn validate_sig(sig: &Signature) -> Result<()> {
    let ident = &sig.ident;
    if !is_name(ident, "drop") {
        return Err(Error::new_spanned(
            ident,
            format!("method `{ident}` is not a member of trait `PinnedDrop`"),
        ));
    }
    if let Some(ty) = &sig.output_ty {
        let is_unit = matches!(&ty[..], [TokenTree::Group(unit)]
            if unit.delimiter() == Delimiter::Parenthesis && unit.stream().is_empty());
        if !is_unit {
            return Err(Error::new_spanned(
                ty,
                "method `drop` must return the unit type",
            ));
        }
    }
    match sig.inputs.len() {
        0 => return Err(Error::new(sig.paren.span(), RECEIVER_MESSAGE)),
        1 if sig.variadic.is_empty() => {}
        _ => return Err(Error::new_spanned(&sig.paren.stream(), RECEIVER_MESSAGE)),
    }
    let receiver = &sig.inputs[0].0;
    let own_lifetimes = params_of_kinds(&sig.generics, &[ParamKind::Lifetime]);
    if !is_pinned_receiver(receiver, &own_lifetimes) {
        return Err(Error::new_spanned(receiver, RECEIVER_MESSAGE));
    }
    // The trait's method always has its receiver.
    if let Some(attr) = receiver
        .attrs
        .iter()
        .find(|attr| removal_meta(&meta_tokens(attr)).is_some())
    {
        return Err(Error::new_spanned(
            attr,
            "the receiver of `drop` may not have an attribute that removes it",
        ));
    }
    if let Some(unsafety) = sig
        .safety
        .as_ref()
        .filter(|safety| ident_eq(safety, "unsafe"))
    {
        return Err(Error::new_spanned(
            unsafety,
            "implementing the method `drop` is not unsafe",
        ));
    }
    validate_kind(sig)
}

/// Refuses what makes the routine another kind of function than the trait's method, which the
/// compiler would report against a signature that shows the token parameter.
fn validate_kind(sig: &Signature) -> Result<()> {
    if let Some(asyncness) = &sig.asyncness {
        return Err(Error::new_spanned(
            asyncness,
            "method `drop` may not be `async`",
        ));
    }
    if !sig.abi.is_empty() {
        return Err(Error::new_spanned(
            &sig.abi,
            "method `drop` may not be `extern`",
        ));
    }
    // A bound makes a lifetime early-bound, where the trait's is late-bound.
    if let Some(param) = sig
        .generics
        .params
        .iter()
        .find(|param| param.kind != ParamKind::Lifetime || !param.bounds.is_empty())
    {
        return Err(Error::new_spanned(
            &param.ident,
            "method `drop` may have lifetime parameters only, without bounds",
        ));
    }
    let where_clause = sig.generics.where_tokens();
    let own_lifetimes = params_of_kinds(&sig.generics, &[ParamKind::Lifetime]);
    if names_lifetime(where_clause.trees(), &own_lifetimes) {
        return Err(Error::new_spanned(
            &where_clause,
            "the where clause of `drop` may not bound its lifetime parameters",
        ));
    }
    Ok(())
}

/// Whether `tokens` name one of `lifetimes`, also inside groups.
fn names_lifetime(tokens: &[TokenTree], lifetimes: &[&Ident]) -> bool {
    for (index, token) in tokens.iter().enumerate() {
        let names = match token {
            TokenTree::Group(group) => names_lifetime(group.trees(), lifetimes),
            TokenTree::Punct(apostrophe) if apostrophe.as_char() == '\'' => {
                matches!(tokens.get(index + 1), Some(TokenTree::Ident(name))
                    if param_named(lifetimes, name).is_some())
            }
            _ => false,
        };
        if names {
            return true;
        }
    }
    false
}

/// Whether `arg` is a receiver typed `...Pin<&mut Self>`, the reference's lifetime elided or one
/// of `own_lifetimes`, the method's own: any other would make the routine less general than the
/// trait's method.
fn is_pinned_receiver(arg: &FnArg, own_lifetimes: &[&Ident]) -> bool {
    let Some(ty) = arg
        .receiver
        .as_ref()
        .and_then(|receiver| receiver.ty.as_ref())
    else {
        return false;
    };
    // A `$ty` fragment arrives in a group without delimiters.
    let ty = flatten_none(ty);
    let Some(segments) = path_segments(&ty) else {
        return false;
    };
    let Some((last, Some(arguments))) = segments.last() else {
        return false;
    };
    let [(argument, _)] = &split_commas(arguments)[..] else {
        return false;
    };
    let reference = match argument {
        [TokenTree::Punct(ampersand), TokenTree::Punct(apostrophe), TokenTree::Ident(lifetime), rest @ ..]
            if ampersand.as_char() == '&'
                && apostrophe.as_char() == '\''
                && (ident_eq(lifetime, "_") || param_named(own_lifetimes, lifetime).is_some()) =>
        {
            rest
        }
        [TokenTree::Punct(ampersand), rest @ ..] if ampersand.as_char() == '&' => rest,
        _ => return false,
    };
    is_name(last, "Pin")
        && matches!(reference, [TokenTree::Ident(mutability), TokenTree::Ident(self_ty)]
            if ident_eq(mutability, "mut") && ident_eq(self_ty, "Self"))
}

/// The validated block as an `unsafe impl` of the hidden `PinnedDrop`, its routine as the user
/// wrote it but for one more parameter, and after it the check that an attribute does not
/// remove the routine and the stand-in `drop`.
fn expand_impl(item: &ImplBlock, krate: &CratePath) -> TokenStream {
    let (trait_path, for_token) = item
        .trait_
        .as_ref()
        .expect("internal error: a validated inherent impl");
    let span = Span::call_site().located_at(trait_path[0].span());
    let runtime = krate.at(span);
    let trait_path = quote_spanned!(span=> #runtime::__private::PinnedDrop);
    let Some(ImplItem::Fn(method)) = item.items.first() else {
        panic!("internal error: a validated impl whose first item is no method");
    };

    let attrs = &item.attrs;
    let header = item.impl_header();
    let self_ty = &item.self_ty[..];
    let where_clause = item.generics.where_tokens();
    let inner_attrs = &item.inner_attrs;
    let routine = routine(method, krate);
    let mut braces = Group::new(Delimiter::Brace, quote!(#inner_attrs #routine));
    braces.set_span(item.brace_span());
    let check = routine_check(method, krate);
    // At the user's `impl`, where the compiler points at the impl, and the macro's for the
    // lint `unsafe_code`.
    let unsafe_token = Ident::new("unsafe", Span::call_site().located_at(first_span(&header)));
    quote! {
        #attrs
        #[doc(hidden)]
        #unsafe_token #header #trait_path #for_token #self_ty #where_clause #braces
        #check
    }
}

/// The user's routine with the token that calling it takes as its last parameter; its body is
/// the group the compiler handed over.
///
/// rustc refuses `#[deprecated]` on a method of a trait impl with a lint (`useless_deprecated` on
/// older compilers, `unused_attributes` on newer ones), which an allowance lifts; it is written
/// only where the routine may be deprecated, directly or inside a `cfg_attr`, since a `forbid`
/// around the impl would refuse to lift it.
fn routine(method: &ImplItemFn, krate: &CratePath) -> TokenStream {
    let sig = &method.sig;
    let mut inputs = sig.input_tokens();
    if sig.inputs.last().is_some_and(|(_, comma)| comma.is_none()) {
        Punct::new(',', Spacing::Alone).to_tokens(&mut inputs);
    }
    inputs.append_owned(token_param(krate));
    // The item is the macro's, for lints that judge its signature: the private types of a
    // qualified self type are as public there as the trait's method.
    let fn_token = Ident::new("fn", Span::call_site().located_at(sig.fn_token.span()));
    let signature = sig.with(&fn_token, inputs);
    let deprecated = attr_holding(&method.attrs, "deprecated").is_some();
    let allow = deprecated.then(|| quote!(#[allow(unused_attributes, useless_deprecated)]));
    let attrs = method.outer_attrs();
    let vis = method.vis_and_defaultness();
    let body = method.body();
    quote!(#allow #attrs #vis #signature #body)
}

/// The check that the routine exists wherever the impl does: a call at the routine's name that
/// requires `DropRoutineExists` of the type that the name `DropRoutine` finds. Under the
/// routine's attributes an import of the one type that implements it shadows the glob import
/// of the one that does not; where nothing shadows it, no `unsafe` or impl of the user's crate
/// satisfies the bound, and the compiler needs no prelude for it. The impl's own `cfg`s are
/// gone before the attribute runs.
///
/// `PinnedDrop::drop` has a body, so that a removed routine is reported here and never as a
/// missing trait item, whose help would show the hidden parameter.
fn routine_check(method: &ImplItemFn, krate: &CratePath) -> TokenStream {
    let span = Span::call_site().located_at(method.sig.ident.span());
    let runtime = krate.at(span);
    let routine_removal = removal_attrs(&method.attrs);
    let check = quote_spanned!(span=> routine_exists::<DropRoutine>());
    quote! {
        const _: () = {
            use #runtime::__private::removed_routine::*;
            #routine_removal
            use #runtime::__private::DropRoutine;
            #check
        };
    }
}

/// The attributes among `attrs` that can remove their item, as outer attributes: each `cfg`,
/// and each `cfg_attr` with only the `cfg` and `cfg_attr` it holds.
///
/// `#[test]` needs no copy: rustc refuses it on a method.
fn removal_attrs(attrs: &[Attribute]) -> TokenStream {
    let mut tokens = TokenStream::new();
    for attr in attrs {
        if let Some(meta) = removal_meta(&meta_tokens(attr)) {
            let brackets = Group::new(Delimiter::Bracket, meta);
            tokens.append_owned(quote!(# #brackets));
        }
    }
    tokens
}

/// The meta item `meta` of an attribute if it can remove its item, reduced to what can.
fn removal_meta(meta: &[TokenTree]) -> Option<TokenStream> {
    if matches!(meta, [TokenTree::Ident(name), TokenTree::Group(_)] if is_name(name, "cfg")) {
        return Some(TokenStream::from(meta));
    }
    let (name, predicate, metas) = cfg_attr_parts(meta)?;
    let mut kept = Vec::new();
    for meta in &metas {
        if let Some(reduced) = removal_meta(meta.trees()) {
            kept.push(reduced);
        }
    }
    if kept.is_empty() {
        return None;
    }
    let mut inner = predicate;
    for meta in kept {
        Punct::new(',', Spacing::Alone).to_tokens(&mut inner);
        inner.append_owned(meta);
    }
    let mut list = Group::new(Delimiter::Parenthesis, inner);
    list.set_span(meta[1].span());
    Some(quote!(#name #list))
}

/// The first of `attrs` that is `name`, or a `cfg_attr` that holds one.
fn attr_holding<'a>(attrs: &'a [Attribute], name: &str) -> Option<&'a Attribute> {
    attrs
        .iter()
        .find(|attr| holds_attr(&meta_tokens(attr), name))
}

/// Whether the meta item `meta` of an attribute is `name`, or a `cfg_attr` that holds one.
fn holds_attr(meta: &[TokenTree], name: &str) -> bool {
    if let Some(TokenTree::Ident(ident)) = meta.first() {
        if is_name(ident, name) {
            return true;
        }
    }
    let Some((_, _, metas)) = cfg_attr_parts(meta) else {
        return false;
    };
    for meta in &metas {
        if holds_attr(meta.trees(), name) {
            return true;
        }
    }
    false
}

/// The name, the predicate and the attributes of `cfg_attr(predicate, attrs..)`.
fn cfg_attr_parts(meta: &[TokenTree]) -> Option<(&Ident, TokenStream, Vec<TokenStream>)> {
    let [TokenTree::Ident(name), TokenTree::Group(list)] = meta else {
        return None;
    };
    if !is_name(name, "cfg_attr") {
        return None;
    }
    let list = list.trees();
    let list = flatten_none(list);
    let pieces = split_commas(&list);
    let ((predicate, _), rest) = pieces.split_first()?;
    let mut metas = Vec::with_capacity(rest.len());
    for (meta, _) in rest {
        metas.push(TokenStream::from(flatten_none(meta).into_owned()));
    }
    Some((name, TokenStream::from(*predicate), metas))
}

/// The tokens inside the brackets of `attr`.
fn meta_tokens(attr: &Attribute) -> Vec<TokenTree> {
    attr.meta.to_token_stream().into_trees()
}

#[cfg(test)]
mod tests {
    use super::{attribute, validate_sig};
    use crate::syntax::{lex, spaced, Error, ImplBlock, ImplItem, Span, TokenStream, TokenTree};

    /// `source` read as an impl block and printed back, so that spacing never decides a comparison.
    fn printed(source: &str) -> String {
        spaced(lex(source))
    }

    #[test]
    fn accepted_signatures() {
        for source in [
            "fn drop(self: Pin<&mut Self>)",
            "fn drop(self: Pin<&mut Self>) -> ()",
            "fn drop(mut self: Pin<&mut Self>)",
            "fn drop(self: core::pin::Pin<&mut Self>)",
            "fn drop(self: Pin<&'_ mut Self>)",
            "fn drop<'a, 'b>(self: Pin<&'a mut Self>) where Self: Sized, for<'c> &'c (): Copy",
            // rustc refuses it without naming the token.
            "const fn drop(self: Pin<&mut Self>)",
        ] {
            let tokens: Vec<TokenTree> = lex(&format!("impl Foo {{ {source} {{}} }}"))
                .into_iter()
                .collect();
            let item = ImplBlock::read(&tokens).expect("an impl block");
            let Some(ImplItem::Fn(method)) = item.items.first() else {
                panic!("`{source}` is not read as a method");
            };
            let result = validate_sig(&method.sig);
            assert!(result.is_ok(), "`{source}` is rejected: {result:?}");
        }
    }

    /// The check after an expanded impl, whose marker stands under `routine_attrs`, with the
    /// runtime crate at `krate`.
    fn check(krate: &str, routine_attrs: &str) -> String {
        format!(
            "const _: () = {{ use {krate}::__private::removed_routine::*; \
             {routine_attrs} use {krate}::__private::DropRoutine; \
             routine_exists::<DropRoutine>() }};"
        )
    }

    #[test]
    fn expansion() {
        let token = "_: ::kelvane::__private::DropToken,";
        let cases = [
            (
                "impl<T> PinnedDrop for Foo<T> { fn drop(mut self: Pin<&mut Self>) { self.x = 0; } }",
                format!(
                    "#[doc(hidden)] unsafe impl<T> ::kelvane::__private::PinnedDrop for Foo<T> {{ \
                     fn drop(mut self: Pin<&mut Self>, {token}) {{ self.x = 0; }} }} {}",
                    check("::kelvane", ""),
                ),
            ),
            // The routine keeps its attributes, and the marker takes what of them can remove
            // it.
            (
                "#[cfg(all())] #[allow(unused)] impl<T: Clone> PinnedDrop for Foo<T> where T: Copy { \
                 /// Doc.\n #[inline] #[r#cfg(a)] #[cfg_attr(b, cfg(c), inline, cfg_attr(d, doc = \"x\", cfg(e)))] \
                 #[cfg_attr(f, allow(unused))] \
                 fn drop(self: core::pin::Pin<&mut Self>,) -> () { #![allow(unused)] Self::new(&self); } }",
                format!(
                    "#[cfg(all())] #[allow(unused)] #[doc(hidden)] \
                     unsafe impl<T: Clone> ::kelvane::__private::PinnedDrop for Foo<T> where T: Copy {{ \
                     /// Doc.\n #[inline] #[r#cfg(a)] \
                     #[cfg_attr(b, cfg(c), inline, cfg_attr(d, doc = \"x\", cfg(e)))] \
                     #[cfg_attr(f, allow(unused))] \
                     fn drop(self: core::pin::Pin<&mut Self>, {token}) -> () {{ \
                     #![allow(unused)] Self::new(&self); }} }} {}",
                    check(
                        "::kelvane",
                        "#[r#cfg(a)] #[cfg_attr(b, cfg(c), cfg_attr(d, cfg(e)))]",
                    ),
                ),
            ),
            // A routine that may be deprecated, and only such a routine, allows what rustc says
            // of `#[deprecated]` on a method of a trait impl.
            (
                "impl PinnedDrop for Foo { #[deprecated] fn drop(self: Pin<&mut Self>) {} }",
                format!(
                    "#[doc(hidden)] unsafe impl ::kelvane::__private::PinnedDrop for Foo {{ \
                     #[allow(unused_attributes, useless_deprecated)] #[deprecated] \
                     fn drop(self: Pin<&mut Self>, {token}) {{}} }} {}",
                    check("::kelvane", ""),
                ),
            ),
            (
                "impl PinnedDrop for <Foo as Id>::Out { fn drop(self: Pin<&mut Self>) {} }",
                format!(
                    "#[doc(hidden)] unsafe impl ::kelvane::__private::PinnedDrop for <Foo as Id>::Out {{ \
                     fn drop(self: Pin<&mut Self>, {token}) {{}} }} {}",
                    check("::kelvane", ""),
                ),
            ),
            (
                "impl PinnedDrop for Foo { #[cfg_attr(a, cfg_attr(b, deprecated = \"x\"))] fn drop(self: Pin<&mut Self>) {} }",
                format!(
                    "#[doc(hidden)] unsafe impl ::kelvane::__private::PinnedDrop for Foo {{ \
                     #[allow(unused_attributes, useless_deprecated)] \
                     #[cfg_attr(a, cfg_attr(b, deprecated = \"x\"))] \
                     fn drop(self: Pin<&mut Self>, {token}) {{}} }} {}",
                    check("::kelvane", ""),
                ),
            ),
        ];
        for (input, expected) in cases {
            let output = attribute(&TokenStream::new(), lex(input));
            assert_eq!(spaced(output), printed(&expected), "expanding `{input}`");
        }
    }

    #[test]
    fn placeholder_follows_an_error_for_path_self_types_only() {
        let header =
            "unsafe impl<T: Clone> ::kelvane::__private::PinnedDrop for Foo<T> where T: Copy";
        let cases = [
            (
                "impl<T: Clone> PinnedDrop for Foo<T> where T: Copy {}",
                Some(format!("{header} {{}}")),
            ),
            (
                "impl<T: Clone> Drop for Foo<T> where T: Copy { fn drop(&mut self) {} }",
                Some(format!("{header} {{}}")),
            ),
            // The receiver names the user's `Pin`, which an import may bring.
            (
                "impl<T: Clone> PinnedDrop for Foo<T> where T: Copy { fn drop(self: std::pin::Pin<&Self>) {} }",
                Some(format!(
                    "{header} {{ fn drop(self: std::pin::Pin<&mut Self>, \
                     _: ::kelvane::__private::DropToken,) {{}} }}"
                )),
            ),
            (
                "impl PinnedDrop for &Foo { fn drop(self: Pin<&mut Self>) {} }",
                None,
            ),
        ];
        for (input, placeholder) in cases {
            let output = spaced(attribute(&TokenStream::new(), lex(input)));
            assert!(
                output.starts_with(": : core : : compile_error !"),
                "`{input}` gives `{output}`"
            );
            let after_error = output.find("} ").map_or("", |end| output[end + 1..].trim());
            let expected = placeholder.as_deref().map_or_else(String::new, printed);
            assert_eq!(after_error, expected.trim(), "after the error of `{input}`");
        }
    }

    #[test]
    fn crate_argument() {
        let valid = "impl PinnedDrop for Foo { fn drop(self: Pin<&mut Self>) {} }";
        let empty = "impl PinnedDrop for Foo {}";
        let expanded = format!(
            "#[doc(hidden)] unsafe impl kv::__private::PinnedDrop for Foo {{ \
             fn drop(self: Pin<&mut Self>, _: kv::__private::DropToken,) {{}} }} {}",
            check("kv", ""),
        );
        // The placeholder after an error names the given path, or `::kelvane` when the
        // arguments themselves are wrong.
        let placeholder = |krate: &str, routine: bool| {
            let routine = if routine {
                format!("fn drop(self: Pin<&mut Self>, _: {krate}::__private::DropToken,) {{}}")
            } else {
                String::new()
            };
            format!("unsafe impl {krate}::__private::PinnedDrop for Foo {{ {routine} }}")
        };
        let failed = |message: &str, krate: &str, routine: bool| {
            let mut tokens = Error::new(Span::call_site(), message).into_compile_error();
            tokens.extend(lex(&placeholder(krate, routine)));
            spaced(tokens)
        };
        let cases = [
            ("crate = kv", valid, printed(&expanded)),
            ("crate = \"kv\",", valid, printed(&expanded)),
            (
                "crate = kv",
                empty,
                failed(
                    "not all trait items implemented, missing: `drop`",
                    "kv",
                    false,
                ),
            ),
            (
                "crate = kv, foo",
                valid,
                failed("unexpected argument: `foo`", "::kelvane", true),
            ),
            (
                "foo, crate = kv",
                valid,
                failed("unexpected argument: `foo , crate = kv`", "::kelvane", true),
            ),
            (
                "crate = kv, crate = kv",
                valid,
                failed("duplicate `crate` argument", "::kelvane", true),
            ),
        ];
        for (args, input, expected) in cases {
            let args: TokenStream = args.parse().expect("test arguments lex");
            let output = attribute(&args, lex(input));
            assert_eq!(spaced(output), expected, "`{args}` on `{input}`");
        }
    }

    #[test]
    fn crate_path_that_a_type_parameter_would_capture() {
        let message = "`crate` path may not start with `kv`, the name of a generic parameter";
        // A const parameter lives among values; the output names the path only among types.
        for (impl_generics, rejected) in [("<kv>", true), ("<'kv, const kv: usize>", false)] {
            let input = format!(
                "impl{impl_generics} PinnedDrop for Foo<kv> {{ fn drop(self: Pin<&mut Self>) {{}} }}"
            );
            let args: TokenStream = "crate = kv".parse().expect("test arguments lex");
            let output = attribute(&args, lex(&input)).to_string();
            assert_eq!(
                output.contains(message),
                rejected,
                "for `{input}`: {output}"
            );
        }
    }
}
